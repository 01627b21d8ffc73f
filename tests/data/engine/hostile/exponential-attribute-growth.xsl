<?xml version="1.0"?>
<!-- An attribute value template that writes a value twice, read back through
     exsl:node-set, doubles a string with each call without a string function: the
     transform ran until memory was gone. An attribute value written is a string made,
     checked against the host's limit on the length of one string. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:exsl="http://exslt.org/common">
  <xsl:template match="/">
    <xsl:call-template name="double"><xsl:with-param name="s" select="'x'"/></xsl:call-template>
  </xsl:template>
  <xsl:template name="double">
    <xsl:param name="s"/>
    <xsl:variable name="x"><e a="{$s}{$s}"/></xsl:variable>
    <xsl:call-template name="double">
      <xsl:with-param name="s" select="exsl:node-set($x)/e/@a"/>
    </xsl:call-template>
  </xsl:template>
</xsl:stylesheet>
