<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="xml" indent="yes"/>
  <xsl:strip-space elements="*"/>
  <xsl:template match="/"><out><xsl:apply-templates/></out></xsl:template>
  <xsl:template match="item[@n &gt; 1]" priority="2"><big><xsl:value-of select="."/></big></xsl:template>
  <xsl:template match="item"><small n="{@n}"><xsl:apply-templates select="node()"/></small></xsl:template>
  <xsl:template match="text()"><xsl:value-of select="normalize-space()"/></xsl:template>
  <xsl:template match="comment()|processing-instruction()"/>
</xsl:stylesheet>
