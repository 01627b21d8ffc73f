<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:s="urn:stylesheet" xmlns:m="urn:out-main" exclude-result-prefixes="m">
  <xsl:import href="alias-imported.xsl"/>
  <xsl:template match="/"><s:e/></xsl:template>
</xsl:stylesheet>
