<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:include href="sub/included.xsl"/>
  <xsl:output method="text"/>
  <xsl:template match="/">
    <xsl:value-of select="document('a.xml')/a/item[1]"/>
    <xsl:text>/</xsl:text>
    <xsl:call-template name="included"/>
  </xsl:template>
</xsl:stylesheet>
