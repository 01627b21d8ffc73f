<?xml version="1.0"?>
<!-- A name with the xml or xmlns prefix and some other namespace once kept its
     prefix (<r xml:a="" xmlns:xmlns="urn:o" xmlns:b=""/>): xml:a read back as an
     attribute of the xml namespace, and xmlns:xmlns is a declaration no namespace-aware
     parser accepts. The reserved prefix is not usable for urn:o, so a fresh prefix is
     chosen: <r xmlns:ns0="urn:o" ns0:a="" ns0:b=""/> -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/">
    <r>
      <xsl:attribute name="xml:a" namespace="urn:o"/>
      <xsl:attribute name="xmlns:b" namespace="urn:o"/>
    </r>
  </xsl:template>
</xsl:stylesheet>
