<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:import href="imported.xsl"/>
  <xsl:include href="sub/included.xsl"/>
  <xsl:output method="text"/>
  <xsl:template match="/">
    <xsl:apply-templates select="r/*"/>
  </xsl:template>
  <xsl:template match="a">main-a(<xsl:apply-imports/>)</xsl:template>
</xsl:stylesheet>
