<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:include href="./sub/../self-include.xsl"/>
</xsl:stylesheet>
