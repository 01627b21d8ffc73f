<?xml version="1.0"?>
<!-- Element and attribute names that are XML names but not QNames (a leading or
     trailing colon, two colons) once passed into the compiled stylesheet as literal
     result names and came out as written: <:e a:b:c="1"/><a:/>, which a
     namespace-aware parser refuses. A source document with the same names is refused
     ("Failed to parse QName ':e'"); so now is the stylesheet, with the same message. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform" xmlns:a="urn:a">
  <xsl:template match="/">
    <out><:e a:b:c="1"/><a:/></out>
  </xsl:template>
</xsl:stylesheet>
