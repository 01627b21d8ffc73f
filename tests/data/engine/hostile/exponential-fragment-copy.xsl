<?xml version="1.0"?>
<!-- Each call passes on a fragment holding two copies of the one it got: the fragment
     doubles with each call while the instructions run stay a handful per call, so a
     limit on instructions alone lets it run until it fills memory. Each node a copy
     writes is a step of work too, so the host's limit on steps ends it. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/">
    <xsl:call-template name="double"><xsl:with-param name="t"><a/></xsl:with-param></xsl:call-template>
  </xsl:template>
  <xsl:template name="double">
    <xsl:param name="t"/>
    <xsl:call-template name="double">
      <xsl:with-param name="t"><xsl:copy-of select="$t"/><xsl:copy-of select="$t"/></xsl:with-param>
    </xsl:call-template>
  </xsl:template>
</xsl:stylesheet>
