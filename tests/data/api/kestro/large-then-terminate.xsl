<?xml version="1.0"?>
<!-- About 1.3 MB of result before the transform stops: enough that some of it has been
     written out when the failure comes. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:import href="large.xsl"/>
  <xsl:template match="/">
    <xsl:apply-imports/>
    <xsl:message terminate="yes">stopped after the lines</xsl:message>
  </xsl:template>
</xsl:stylesheet>
