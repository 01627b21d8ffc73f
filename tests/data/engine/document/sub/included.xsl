<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <!-- Relative references here resolve against this module, in sub/. -->
  <xsl:template name="included">
    <xsl:value-of select="document('c.xml')/c"/>
    <xsl:text>/</xsl:text>
    <xsl:value-of select="count(document('')/xsl:stylesheet/xsl:template)"/>
    <xsl:text>/</xsl:text>
    <xsl:value-of select="local-name(document('')/xsl:stylesheet/xsl:template/@*)"/>
  </xsl:template>
</xsl:stylesheet>
