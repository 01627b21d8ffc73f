<?xml version="1.0"?>
<!-- A comment whose content writes a value twice, read back through exsl:node-set,
     doubles a string with each call: each text written stays short of any limit one
     call earlier, the comment holds both. The content collected for a comment, a
     processing instruction or an attribute is a string made, checked against the
     host's limit on the length of one string. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:exsl="http://exslt.org/common">
  <xsl:template match="/">
    <xsl:call-template name="double"><xsl:with-param name="s" select="'x'"/></xsl:call-template>
  </xsl:template>
  <xsl:template name="double">
    <xsl:param name="s"/>
    <xsl:variable name="x">
      <xsl:comment><xsl:value-of select="$s"/><xsl:value-of select="$s"/></xsl:comment>
    </xsl:variable>
    <xsl:call-template name="double">
      <xsl:with-param name="s" select="exsl:node-set($x)/comment()"/>
    </xsl:call-template>
  </xsl:template>
</xsl:stylesheet>
