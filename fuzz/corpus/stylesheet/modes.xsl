<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/">
    <r><xsl:apply-templates select="//item" mode="a"/><xsl:apply-templates select="//item" mode="b"/></r>
  </xsl:template>
  <xsl:template match="item" mode="a"><a><xsl:value-of select="@n"/></a></xsl:template>
  <xsl:template match="item" mode="b"><b><xsl:apply-templates select="text()" mode="a"/></b></xsl:template>
  <xsl:template match="text()" mode="a"><xsl:value-of select="translate(., 'abc', 'ABC')"/></xsl:template>
</xsl:stylesheet>
