<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html"/>
  <xsl:template match="/">
    <html><head><title>t</title></head><body><a href="x y&#233;.html">l</a></body></html>
  </xsl:template>
</xsl:stylesheet>
