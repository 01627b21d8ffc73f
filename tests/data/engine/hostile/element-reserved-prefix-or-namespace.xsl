<?xml version="1.0"?>
<!-- xsl:element with a reserved prefix or namespace once wrote output no
     namespace-aware parser accepts or that means something else: <xml:a/> (urn:o
     lost), <xmlns:b xmlns:xmlns="urn:o"/>, <c xmlns="http://www.w3.org/XML/1998/namespace"/>,
     <p:d xmlns:p="http://www.w3.org/2000/xmlns/"/>. Now a and b get a fresh prefix
     bound to urn:o; c is written as xml:c with no declaration; d cannot be created in
     the xmlns namespace (warning; its content is instantiated without it):
     <out><ns0:a xmlns:ns0="urn:o"/><ns1:b xmlns:ns1="urn:o"/><xml:c/></out> -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/">
    <out>
      <xsl:element name="xml:a" namespace="urn:o"/>
      <xsl:element name="xmlns:b" namespace="urn:o"/>
      <xsl:element name="c" namespace="http://www.w3.org/XML/1998/namespace"/>
      <xsl:element name="p:d" namespace="http://www.w3.org/2000/xmlns/"/>
    </out>
  </xsl:template>
</xsl:stylesheet>
