<out xsl:version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:value-of select="system-property('xsl:version')"/>
  <xsl:if test="function-available('concat') and element-available('xsl:if')">yes</xsl:if>
  <xsl:value-of select="unparsed-entity-uri('x')"/><xsl:value-of select="current()/doc/@a"/>
  <xsl:fallback/>
</out>
