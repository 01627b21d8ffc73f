<?xml version="1.0"?>
<!-- Two xsl:with-param of one name in one xsl:call-template: the stylesheet once
     compiled and the second value won (the output was "2"). It is an error for one
     xsl:call-template or xsl:apply-templates to hold two xsl:with-param of the same
     name, so the stylesheet is refused at the second one, as two xsl:param of one
     name in a template are. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/">
    <xsl:call-template name="t">
      <xsl:with-param name="x" select="1"/>
      <xsl:with-param name="x" select="2"/>
    </xsl:call-template>
  </xsl:template>
  <xsl:template name="t">
    <xsl:param name="x"/>
    <xsl:value-of select="$x"/>
  </xsl:template>
</xsl:stylesheet>
