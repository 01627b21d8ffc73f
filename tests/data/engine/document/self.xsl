<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:my="urn:kestro-test:self" exclude-result-prefixes="my">
  <xsl:output method="text"/>
  <my:colours><my:c>red</my:c><my:c>green</my:c></my:colours>
  <xsl:template match="/">
    <xsl:for-each select="document('')/*/my:colours/my:c">
      <xsl:value-of select="."/>;</xsl:for-each>
    <xsl:value-of select="count(document('')/xsl:stylesheet/xsl:template)"/>
    <xsl:text>/</xsl:text>
    <xsl:value-of select="count(document('') | document('self.xsl'))"/>
  </xsl:template>
</xsl:stylesheet>
