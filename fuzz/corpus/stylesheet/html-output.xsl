<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform" xmlns:p="urn:p" exclude-result-prefixes="p">
  <xsl:output method="html" encoding="ISO-8859-1" doctype-public="-//W3C//DTD HTML 4.01//EN"/>
  <xsl:namespace-alias stylesheet-prefix="p" result-prefix="#default"/>
  <xsl:template match="/">
    <html><head><title>t</title></head><body>
      <xsl:for-each select="//p:item"><p><a href="a b?{.}">&#233;<xsl:value-of select="local-name()"/></a></p></xsl:for-each>
      <br/><script>if (a &lt; b) x();</script>
    </body></html>
  </xsl:template>
</xsl:stylesheet>
