<?xml version="1.0"?>
<!-- One key() lookup per row of an XSLTMark table (make-db N): the time per lookup must not
     grow with the size of the table. Run beside the peers with
     bench/xsltmark.py-style timing, e.g. kestro dbN.xml bench/key-lookup.xsl. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text"/>
  <xsl:key name="by-id" match="row" use="id"/>
  <xsl:template match="/">
    <xsl:for-each select="table/row">
      <xsl:value-of select="key('by-id', id)/lastname"/>
      <xsl:text>&#10;</xsl:text>
    </xsl:for-each>
  </xsl:template>
</xsl:stylesheet>
