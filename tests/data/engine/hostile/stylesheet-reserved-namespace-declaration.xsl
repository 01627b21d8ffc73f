<?xml version="1.0"?>
<!-- Namespace declarations that Namespaces in XML forbids are accepted in a stylesheet
     without a word: an empty name for a prefix, the xml prefix bound elsewhere, the
     xmlns prefix declared, a prefix bound to the xmlns namespace, and "xmlns:" with no
     prefix, which is even taken as a default declaration (the result is
     <r xmlns="urn:q"/>). Each is refused in a source document. Sound: refuse the
     stylesheet as not namespace-well-formed; each line below alone should be refused. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/">
    <r xmlns:="urn:q">
      <s xmlns:c=""/>
      <s xmlns:xml="urn:bad"/>
      <s xmlns:xmlns="urn:bad"/>
      <s xmlns:d="http://www.w3.org/2000/xmlns/"/>
    </r>
  </xsl:template>
</xsl:stylesheet>
