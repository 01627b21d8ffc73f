<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:attribute-set name="base"><xsl:attribute name="class">b</xsl:attribute></xsl:attribute-set>
  <xsl:attribute-set name="more" use-attribute-sets="base">
    <xsl:attribute name="id"><xsl:value-of select="generate-id()"/></xsl:attribute>
  </xsl:attribute-set>
  <xsl:template match="/">
    <r xsl:use-attribute-sets="more">
      <xsl:element name="e{count(//item)}" use-attribute-sets="base">
        <xsl:attribute name="x" namespace="urn:x">1</xsl:attribute>
      </xsl:element>
      <xsl:copy use-attribute-sets="more"/>
    </r>
  </xsl:template>
</xsl:stylesheet>
