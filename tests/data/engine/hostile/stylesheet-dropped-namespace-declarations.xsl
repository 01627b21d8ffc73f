<?xml version="1.0"?>
<!-- Namespace declarations that Namespaces in XML forbids: an empty name for a prefix,
     the xml prefix bound elsewhere, the xml namespace bound to another prefix or made
     the default, the xmlns prefix declared, the xmlns namespace bound. A source document
     holding any of them is refused. The parser leaves each such declaration out of the
     events it sends, and the stylesheet reader receives qualified names only, so the
     reader never sees them and cannot refuse them: the stylesheet compiles as if they
     were absent, and nothing of them reaches the result: <r><s/><s/><s/><s/><s/><s/></r>.
     Refusing them needs the parser to report namespace errors for the stylesheet's
     parse. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/">
    <r>
      <s xmlns:c=""/>
      <s xmlns:xml="urn:bad"/>
      <s xmlns:e="http://www.w3.org/XML/1998/namespace"/>
      <s xmlns="http://www.w3.org/XML/1998/namespace"/>
      <s xmlns:xmlns="urn:bad"/>
      <s xmlns:d="http://www.w3.org/2000/xmlns/"/>
    </r>
  </xsl:template>
</xsl:stylesheet>
