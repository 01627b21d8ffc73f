<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text"/>
  <xsl:param name="punctuation" select="'.'"/>
  <xsl:template match="greeting">
    <xsl:value-of select="concat('[', @lang, '] ', ., $punctuation)"/>
  </xsl:template>
</xsl:stylesheet>
