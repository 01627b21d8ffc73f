<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <!-- Included templates share the including module's precedence, so this one
       wins over the imported one with the higher priority. -->
  <xsl:template match="c">included-c;<xsl:call-template name="deeper"/></xsl:template>
  <xsl:include href="../deeper.xsl"/>
</xsl:stylesheet>
