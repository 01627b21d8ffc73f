<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text"/>
  <xsl:template match="item">
    <xsl:choose>
      <xsl:when test="@n = 1">one</xsl:when>
      <xsl:when test="contains(., 'mm')">two</xsl:when>
      <xsl:otherwise><xsl:value-of select="substring-after(., 'e')"/></xsl:otherwise>
    </xsl:choose>
    <xsl:comment>c <xsl:value-of select="@n"/></xsl:comment>
    <xsl:processing-instruction name="pi">d</xsl:processing-instruction>
    <xsl:message>seen <xsl:value-of select="name()"/></xsl:message>
  </xsl:template>
</xsl:stylesheet>
