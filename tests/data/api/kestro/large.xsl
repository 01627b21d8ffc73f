<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text"/>
  <xsl:variable name="line" select="'0123456789012345678901234567890123456789012345678901234567890123&#10;'"/>
  <xsl:template match="/">
    <xsl:call-template name="lines"><xsl:with-param name="n" select="20000"/></xsl:call-template>
  </xsl:template>
  <xsl:template name="lines">
    <xsl:param name="n"/>
    <xsl:if test="$n > 0">
      <xsl:value-of select="$line"/>
      <xsl:call-template name="lines"><xsl:with-param name="n" select="$n - 1"/></xsl:call-template>
    </xsl:if>
  </xsl:template>
</xsl:stylesheet>
