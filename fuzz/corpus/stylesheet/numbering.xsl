<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:decimal-format name="eu" decimal-separator="," grouping-separator="."/>
  <xsl:template match="/">
    <r>
      <xsl:for-each select="//item">
        <xsl:number/>
        <xsl:number level="multiple" count="*" format="1.a.i "/>
        <xsl:number level="any" format="I" from="doc"/>
        <xsl:number value="position() * 1000" format="A" grouping-size="3" grouping-separator=","/>
      </xsl:for-each>
      <xsl:value-of select="format-number(1234567.891, '#.##0,00', 'eu')"/>
      <xsl:value-of select="format-number(-0.5, '0.0%;(0.0)')"/>
    </r>
  </xsl:template>
</xsl:stylesheet>
