<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:key name="byN" match="item" use="@n"/>
  <xsl:key name="byName" match="*" use="name()"/>
  <xsl:template match="/">
    <r>
      <xsl:value-of select="key('byN', '2')"/>
      <xsl:for-each select="//*[generate-id() = generate-id(key('byName', name())[1])]">
        <n name="{name()}" count="{count(key('byName', name()))}"/>
      </xsl:for-each>
      <xsl:value-of select="id('i1')/@n"/>
    </r>
  </xsl:template>
</xsl:stylesheet>
