<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="@*|node()">
    <xsl:copy><xsl:apply-templates select="@*|node()"/></xsl:copy>
  </xsl:template>
  <xsl:template match="group"><xsl:copy-of select="."/><xsl:copy-of select="@*|namespace::*"/></xsl:template>
</xsl:stylesheet>
