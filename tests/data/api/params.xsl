<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:p="urn:example:params">
  <xsl:output method="text"/>
  <xsl:param name="text" select="'none'"/>
  <xsl:param name="number" select="0"/>
  <xsl:param name="nodes" select="/.."/>
  <xsl:param name="p:x" select="'unset'"/>
  <xsl:template match="/">
    <xsl:value-of select="concat($text, '|', $number * 2, '|', count($nodes//*), '|', $p:x)"/>
  </xsl:template>
</xsl:stylesheet>
