<?xml version="1.0"?>
<!-- A template that calls itself twice builds a call tree of 2^n calls while never
     going deeper than n: with n = 60 the transform would run for ages, and no depth
     limit can stop it. No XSLT rule forbids this; a host that sets a limit on the
     instructions one transform runs gets a clear error once it is passed. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/">
    <xsl:call-template name="t"><xsl:with-param name="n" select="60"/></xsl:call-template>
  </xsl:template>
  <xsl:template name="t">
    <xsl:param name="n"/>
    <xsl:if test="$n &gt; 0">
      <xsl:call-template name="t"><xsl:with-param name="n" select="$n - 1"/></xsl:call-template>
      <xsl:call-template name="t"><xsl:with-param name="n" select="$n - 1"/></xsl:call-template>
    </xsl:if>
  </xsl:template>
</xsl:stylesheet>
