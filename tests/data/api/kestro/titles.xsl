<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text"/>
  <xsl:param name="sep" select="','"/>
  <xsl:template match="/">
    <xsl:for-each select="books/book">
      <xsl:value-of select="title"/>
      <xsl:if test="position() != last()"><xsl:value-of select="$sep"/></xsl:if>
    </xsl:for-each>
  </xsl:template>
</xsl:stylesheet>
