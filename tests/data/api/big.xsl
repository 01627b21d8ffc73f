<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text"/>
  <xsl:template match="/">
    <xsl:call-template name="repeat"><xsl:with-param name="n" select="300"/></xsl:call-template>
  </xsl:template>
  <xsl:template name="repeat">
    <xsl:param name="n"/>
    <xsl:if test="$n > 0">
      <xsl:text>0123456789</xsl:text>
      <xsl:call-template name="repeat"><xsl:with-param name="n" select="$n - 1"/></xsl:call-template>
    </xsl:if>
  </xsl:template>
</xsl:stylesheet>
