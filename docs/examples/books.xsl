<?xml version="1.0" encoding="UTF-8"?>
<!-- Lists the catalogue in books.xml as plain text, for example:
       kestro docs/examples/books.xml docs/examples/books.xsl
       kestro -p currency "'EUR'" docs/examples/books.xml docs/examples/books.xsl
-->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:r="urn:example:reviews" exclude-result-prefixes="r">
  <xsl:output method="text" encoding="UTF-8"/>
  <xsl:param name="currency" select="'USD'"/>

  <xsl:template match="/catalogue">
    <xsl:text>Catalogue (</xsl:text>
    <xsl:value-of select="count(book)"/>
    <xsl:text> books)&#10;</xsl:text>
    <xsl:apply-templates select="book"/>
    <xsl:text>Average price: </xsl:text>
    <xsl:value-of select="round(100 * sum(book/price) div count(book)) div 100"/>
    <xsl:text> </xsl:text>
    <xsl:value-of select="$currency"/>
    <xsl:text>&#10;</xsl:text>
  </xsl:template>

  <xsl:template match="book">
    <xsl:value-of select="concat(position(), '. ')"/>
    <xsl:value-of select="title"/>
    <xsl:text> by </xsl:text>
    <xsl:for-each select="author">
      <xsl:if test="position() > 1"> and </xsl:if>
      <xsl:value-of select="."/>
    </xsl:for-each>
    <xsl:text> (</xsl:text>
    <xsl:value-of select="year"/>
    <xsl:text>), </xsl:text>
    <xsl:value-of select="price"/>
    <xsl:text> </xsl:text>
    <xsl:value-of select="$currency"/>
    <xsl:if test="r:review">
      <xsl:text>, reviews: </xsl:text>
      <xsl:value-of select="count(r:review)"/>
    </xsl:if>
    <xsl:text>&#10;</xsl:text>
  </xsl:template>
</xsl:stylesheet>
