<?xml version="1.0"?>
<!-- Namespace declarations that Namespaces in XML forbids were once accepted in a
     stylesheet without a word; "xmlns:" with no prefix was even taken as a default
     declaration (the result was <r xmlns="urn:q"/>). A source document like this is
     refused ("Failed to parse QName 'xmlns:'"), and now so is the stylesheet, with the
     same message. The other declarations below the parser leaves out of its events
     (see stylesheet-dropped-namespace-declarations.xsl). -->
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
