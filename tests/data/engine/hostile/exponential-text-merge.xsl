<?xml version="1.0"?>
<!-- Two copies of a fragment that holds one text node merge into one text node of
     twice the length, so the text doubles with each call though no function builds a
     string and the node count stays one. A copied text and a written text are
     strings made again, checked against the host's limit on the length of one
     string. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/">
    <xsl:call-template name="double"><xsl:with-param name="t">x</xsl:with-param></xsl:call-template>
  </xsl:template>
  <xsl:template name="double">
    <xsl:param name="t"/>
    <xsl:param name="n" select="0"/>
    <xsl:choose>
      <xsl:when test="$n mod 2 = 0">
        <xsl:call-template name="double">
          <xsl:with-param name="t"><xsl:copy-of select="$t"/><xsl:copy-of select="$t"/></xsl:with-param>
          <xsl:with-param name="n" select="$n + 1"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:otherwise>
        <xsl:call-template name="double">
          <xsl:with-param name="t"><xsl:value-of select="$t"/><xsl:value-of select="$t"/></xsl:with-param>
          <xsl:with-param name="n" select="$n + 1"/>
        </xsl:call-template>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>
</xsl:stylesheet>
