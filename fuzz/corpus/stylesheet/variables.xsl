<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:param name="p" select="3"/>
  <xsl:variable name="items" select="//item"/>
  <xsl:variable name="rtf"><x><y>1</y><y>2</y></x></xsl:variable>
  <xsl:template match="/">
    <xsl:variable name="count" select="count($items)"/>
    <r total="{sum($items/@n)}" c="{$count}" p="{$p * 2}">
      <xsl:for-each select="$items">
        <xsl:variable name="pos" select="position()"/>
        <i pos="{$pos}" last="{last()}"><xsl:value-of select="concat(., '-', $rtf)"/></i>
      </xsl:for-each>
      <xsl:copy-of select="$rtf"/>
    </r>
  </xsl:template>
</xsl:stylesheet>
