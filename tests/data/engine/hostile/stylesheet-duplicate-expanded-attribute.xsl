<?xml version="1.0"?>
<!-- Two prefixes bound to one namespace make a:x and b:x the same attribute. A
     source document like this is refused ("Namespaced Attribute x in 'urn:a'
     redefined"); on a literal result element of a stylesheet both were once kept and
     written, so the result had one attribute twice: <r ... a:x="1" b:x="2"/>. The
     stylesheet is now refused with the same message. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:a="urn:a" xmlns:b="urn:a">
  <xsl:template match="/">
    <r a:x="1" b:x="2"/>
  </xsl:template>
</xsl:stylesheet>
