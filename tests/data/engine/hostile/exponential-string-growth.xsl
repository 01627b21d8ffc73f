<?xml version="1.0"?>
<!-- Each call doubles a string, so about thirty calls ask for gigabytes: far below any
     template depth limit, the transform ran until the process ran out of memory (under
     a 2 GB limit it died in concat() growing a string). No XSLT rule forbids this; a
     host that sets a limit on the length of one string gets a clear error once it is
     passed, rather than an out-of-memory end of the whole process. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/">
    <xsl:call-template name="double"/>
  </xsl:template>
  <xsl:template name="double">
    <xsl:param name="s" select="'x'"/>
    <xsl:call-template name="double">
      <xsl:with-param name="s" select="concat($s, $s)"/>
    </xsl:call-template>
  </xsl:template>
</xsl:stylesheet>
