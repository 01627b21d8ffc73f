<?xml version="1.0"?>
<!-- Attributes put in the xml or xmlns namespace once got a made-up prefix bound to
     it (xmlns:ns0="http://www.w3.org/XML/1998/namespace" ns0:a=""), output that is
     not namespace-well-formed. No prefix but xml may be bound to the xml namespace and
     none at all to the xmlns one: a and b come out as xml:a and xml:b with no
     declaration; c cannot be created (recoverable error, ignored with a warning, as
     for an attribute named xmlns). Result: <r xml:a="" xml:b=""/> -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/">
    <r>
      <xsl:attribute name="a" namespace="http://www.w3.org/XML/1998/namespace"/>
      <xsl:attribute name="p:b" namespace="http://www.w3.org/XML/1998/namespace"/>
      <xsl:attribute name="c" namespace="http://www.w3.org/2000/xmlns/"/>
    </r>
  </xsl:template>
</xsl:stylesheet>
