<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:o="urn:out-imported" xmlns:s="urn:stylesheet">
  <xsl:namespace-alias stylesheet-prefix="s" result-prefix="o"/>
</xsl:stylesheet>
