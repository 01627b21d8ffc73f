<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text"/>
  <xsl:template match="/">
    <xsl:message>counted <xsl:value-of select="count(//book)"/></xsl:message>
    <xsl:text>done</xsl:text>
  </xsl:template>
</xsl:stylesheet>
