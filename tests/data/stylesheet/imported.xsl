<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="a">imported-a</xsl:template>
  <xsl:template match="b">imported-b</xsl:template>
  <xsl:template match="c" priority="10">imported-c</xsl:template>
</xsl:stylesheet>
