<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/">
    <r>
      <xsl:for-each select="//item">
        <xsl:sort select="@n" data-type="number" order="descending"/>
        <xsl:sort select="." lang="en" case-order="upper-first"/>
        <i><xsl:value-of select="."/></i>
      </xsl:for-each>
      <xsl:apply-templates select="//item"><xsl:sort select="string(.)"/></xsl:apply-templates>
    </r>
  </xsl:template>
  <xsl:template match="item"><xsl:value-of select="@n"/>,</xsl:template>
</xsl:stylesheet>
