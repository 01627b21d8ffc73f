// Namespace declarations in the result: literal result elements, exclusion,
// aliases, xsl:element, xsl:attribute and copies of source nodes.
#include "../support/StylesheetRunner.hpp"

#include <gtest/gtest.h>

namespace kestro::testing {
namespace {

// Runs small stylesheets through a StylesheetRunner and compares the whole serialized result,
// character by character, so a declaration that is missing, repeated, surplus or in another order
// fails the test. Each Case carries a stylesheet, a source and the expected markup; the
// parameterized test takes one Case at a time, transforms it with a runner that all cases share,
// and puts the XML declaration held here in front of the expected text. The stylesheets have no
// xsl:output, so they rely on the default xml method, which writes that declaration. An unprefixed
// html root element would select the html method instead.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
// Spliced into the start tag of each stylesheet, with no space of its own at either end: the text
// before it ends in a space, and the text after it begins with a space or closes the tag. Being a
// std::string, it also makes the plus signs around it join strings, which two bare literals could
// not do.
const std::string kXSL = "xmlns:xsl='http://www.w3.org/1999/XSL/Transform'";

// One transformation and its exact result. The unnamed namespace keeps this type apart from the
// Case in KeyTest.cpp, so either can change its fields without affecting the other.
struct Case {
  // Becomes the last part of the test's name, so it must be unique within the list and hold only
  // letters, digits and underscores, as GoogleTest requires of parameter names.
  const char *name;
  // A complete stylesheet, not a fragment, because the namespaces declared on its root element are
  // part of what is tested. Its only template matches the root node; where a case applies
  // templates to text, the built-in rule copies it.
  std::string stylesheet;
  // Must be well-formed even where the template ignores it. Cases that copy nothing from the
  // source pass a single empty r element.
  std::string source;
  // The result without its XML declaration, beginning directly at the root element. Attribute
  // values stand in double quotes here although the stylesheets use single ones, and the order of
  // declarations counts: a copied c that inherits q from its parent and p from further out is
  // expected to list q first, then p.
  std::string expected;
};

class NamespaceOutputTest : public ::testing::TestWithParam<Case> {
protected:
  // Gives every case the same runner. GoogleTest builds a new fixture object for each case, so an
  // ordinary member would be constructed again each time.
  static StylesheetRunner &runner() {
    // Constructed on the first call and kept until the program ends. Because it outlives each
    // case, nothing may carry over between runs: several cases expect their first made-up prefix
    // to be ns0, whichever cases ran before them.
    static StylesheetRunner s_runner;
    return s_runner;
  }
};

// The body runs once per Case, and a failure in one case does not stop the others.
TEST_P(NamespaceOutputTest, WritesTheseDeclarations) {
  const Case &c = GetParam();
  // The stylesheet goes first and the source second; both are strings, so the compiler would not
  // notice them swapped.
  const RunnerResult result = runner().run(c.stylesheet, c.source);
  // Leaves the test when the transformation failed, printing the runner's message, so that the
  // output of a failed run is not compared as well.
  ASSERT_TRUE(result.ok) << result.failure;
  // Nothing may stand between the declaration and the root element, nor after the end of the
  // result, not even a line break.
  EXPECT_EQ(result.output, kDecl + c.expected);
}

// The lambda turns each Case's name into the test's suffix, giving for example
// Cases/NamespaceOutputTest.WritesTheseDeclarations/ExcludeResultPrefixes. Made-up prefixes are
// numbered across the whole result: two attributes in urn:o on one element share ns0, while two
// sibling elements in urn:o get ns0 and ns1, since the first declaration ends with its element.
// For a name in the xmlns namespace, an attribute disappears entirely, but an element loses only
// its tags and its text stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, NamespaceOutputTest,
    ::testing::Values(
        Case{"XSLTNamespaceIsNotCopied",
             "<xsl:stylesheet version='1.0' " + kXSL +
                 " xmlns:p='urn:p'><xsl:template match='/'><p:a/></xsl:template>"
                 "</xsl:stylesheet>",
             "<r/>", "<p:a xmlns:p=\"urn:p\"/>"},
        Case{"InScopeDeclarationsOnceAtTheTop",
             "<xsl:stylesheet version='1.0' " + kXSL +
                 " xmlns:p='urn:p'><xsl:template match='/'><p:a><b><p:c/></b></p:a>"
                 "</xsl:template></xsl:stylesheet>",
             "<r/>", "<p:a xmlns:p=\"urn:p\"><b><p:c/></b></p:a>"},
        Case{"ExcludeResultPrefixes",
             "<xsl:stylesheet version='1.0' " + kXSL +
                 " xmlns:p='urn:p' xmlns:q='urn:q' exclude-result-prefixes='p'>"
                 "<xsl:template match='/'><a/></xsl:template></xsl:stylesheet>",
             "<r/>", "<a xmlns:q=\"urn:q\"/>"},
        Case{"ExcludedPrefixStillDeclaredWhenTheNameNeedsIt",
             "<xsl:stylesheet version='1.0' " + kXSL +
                 " xmlns:p='urn:p' exclude-result-prefixes='p'>"
                 "<xsl:template match='/'><p:a/></xsl:template></xsl:stylesheet>",
             "<r/>", "<p:a xmlns:p=\"urn:p\"/>"},
        Case{"ExcludeDefaultNamespace",
             "<xsl:stylesheet version='1.0' " + kXSL +
                 " xmlns='urn:d' xmlns:p='urn:p' exclude-result-prefixes='#default'>"
                 "<xsl:template match='/'><p:a/></xsl:template></xsl:stylesheet>",
             "<r/>", "<p:a xmlns:p=\"urn:p\"/>"},
        Case{"ExclusionOnALiteralHoldsForItsSubtree",
             "<xsl:stylesheet version='1.0' " + kXSL +
                 " xmlns:p='urn:p'><xsl:template match='/'><a xsl:exclude-result-prefixes='p'>"
                 "<b/></a></xsl:template></xsl:stylesheet>",
             "<r/>", "<a><b/></a>"},
        Case{"NamespaceAliasRenamesTheNamespace",
             "<xsl:stylesheet version='1.0' " + kXSL +
                 " xmlns:axsl='urn:alias'><xsl:namespace-alias stylesheet-prefix='axsl' "
                 "result-prefix='xsl'/><xsl:template match='/'><axsl:stylesheet "
                 "version='1.0'/></xsl:template></xsl:stylesheet>",
             "<r/>",
             "<xsl:stylesheet xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
             "version=\"1.0\"/>"},
        Case{"ElementWithNamespaceAttribute",
             "<xsl:stylesheet version='1.0' " + kXSL +
                 "><xsl:template match='/'><xsl:element name='e' namespace='urn:x'>"
                 "<xsl:element name='f' namespace='urn:x'/></xsl:element></xsl:template>"
                 "</xsl:stylesheet>",
             "<r/>", "<e xmlns=\"urn:x\"><f/></e>"},
        Case{"ElementWithEmptyNamespaceUndeclaresTheDefault",
             "<xsl:stylesheet version='1.0' " + kXSL +
                 "><xsl:template match='/'><a xmlns='urn:d'><xsl:element name='p:e' "
                 "namespace=''/></a></xsl:template></xsl:stylesheet>",
             "<r/>", "<a xmlns=\"urn:d\"><e xmlns=\"\"/></a>"},
        Case{"AttributeInANamespaceGetsAPrefix",
             "<xsl:stylesheet version='1.0' " + kXSL +
                 "><xsl:template match='/'><a><xsl:attribute name='k' namespace='urn:k'>v"
                 "</xsl:attribute></a></xsl:template></xsl:stylesheet>",
             "<r/>", "<a xmlns:ns0=\"urn:k\" ns0:k=\"v\"/>"},
        Case{"AttributeUsesAPrefixAlreadyBound",
             "<xsl:stylesheet version='1.0' " + kXSL +
                 " xmlns:k='urn:k'><xsl:template match='/'><a><xsl:attribute name='k:x' "
                 "namespace='urn:k'>v</xsl:attribute></a></xsl:template></xsl:stylesheet>",
             "<r/>", "<a xmlns:k=\"urn:k\" k:x=\"v\"/>"},
        Case{"CopyOfKeepsSourceNamespaces",
             "<xsl:stylesheet version='1.0' " + kXSL +
                 "><xsl:template match='/'><out><xsl:copy-of select='*/*'/></out>"
                 "</xsl:template></xsl:stylesheet>",
             "<r xmlns:s='urn:s'><s:a s:x='1'>t</s:a></r>",
             "<out><s:a xmlns:s=\"urn:s\" s:x=\"1\">t</s:a></out>"},
        Case{"LiteralInsideANamespacedElementUndeclaresTheDefault",
             "<xsl:stylesheet version='1.0' " + kXSL +
                 "><xsl:template match='/'><xsl:element name='e' namespace='urn:x'><y/>"
                 "</xsl:element></xsl:template></xsl:stylesheet>",
             "<r/>", "<e xmlns=\"urn:x\"><y xmlns=\"\"/></e>"},
        Case{"OnlyTheXmlPrefixItselfIsSpecial",
             "<xsl:stylesheet version='1.0' " + kXSL +
                 " xmlns:xmlfoo='urn:f'><xsl:template match='/'><a><xsl:attribute "
                 "name='xmlfoo:k'>v</xsl:attribute><xsl:attribute name='xml:lang'>en"
                 "</xsl:attribute></a></xsl:template></xsl:stylesheet>",
             "<r/>", "<a xmlns:xmlfoo=\"urn:f\" xmlfoo:k=\"v\" xml:lang=\"en\"/>"},
        Case{"CopiedAttributeKeepsItsNamespaceWhenThePrefixIsTaken",
             "<xsl:stylesheet version='1.0' " + kXSL +
                 "><xsl:template match='/'><p:e xmlns:p='urn:2'><xsl:copy-of select='r/@*'/>"
                 "</p:e></xsl:template></xsl:stylesheet>",
             "<r xmlns:p='urn:1' p:a='v'/>",
             "<p:e xmlns:p=\"urn:2\" xmlns:ns0=\"urn:1\" ns0:a=\"v\"/>"},
        // Copies one after another under different parents, with a declaration of the
        // copied element's own that hides an inherited one.
        Case{"CopiesCarryTheDeclarationsInScopeWhereEachNodeIs",
             "<xsl:stylesheet version='1.0' " + kXSL +
                 "><xsl:template match='/'><out><xsl:for-each select='//c'><xsl:copy/>"
                 "</xsl:for-each></out></xsl:template></xsl:stylesheet>",
             "<r xmlns:p='urn:p'><b xmlns:q='urn:q'><c/><c xmlns:q='urn:own'/></b>"
             "<d xmlns:p='urn:p2'><c/></d><c/><b xmlns:q='urn:q'><c/></b></r>",
             "<out><c xmlns:q=\"urn:q\" xmlns:p=\"urn:p\"/>"
             "<c xmlns:q=\"urn:own\" xmlns:p=\"urn:p\"/><c xmlns:p=\"urn:p2\"/>"
             "<c xmlns:p=\"urn:p\"/><c xmlns:q=\"urn:q\" xmlns:p=\"urn:p\"/></out>"},
        // xsl:copy inside a default namespace of the result: a copy in no namespace
        // undeclares it, a prefixed one or one in that namespace has nothing to say.
        Case{"CopyUnderAResultDefaultNamespace",
             "<xsl:stylesheet version='1.0' " + kXSL +
                 "><xsl:template match='/'><out xmlns='urn:o'><xsl:for-each select='r/*'>"
                 "<xsl:copy><xsl:apply-templates/></xsl:copy></xsl:for-each></out>"
                 "</xsl:template></xsl:stylesheet>",
             "<r><b>t</b><p:c xmlns:p='urn:p'/><d xmlns='urn:o'/><e xmlns='urn:e'/></r>",
             "<out xmlns=\"urn:o\"><b xmlns=\"\">t</b><p:c xmlns:p=\"urn:p\"/><d/>"
             "<e xmlns=\"urn:e\"/></out>"},
        Case{"CopyOfAnElementInADefaultNamespace",
             "<xsl:stylesheet version='1.0' " + kXSL +
                 "><xsl:template match='/'><out xmlns='urn:o'><xsl:copy-of select='//b'/></out>"
                 "</xsl:template></xsl:stylesheet>",
             "<r><b/></r>", "<out xmlns=\"urn:o\"><b xmlns=\"\"/></out>"},
        // The xml prefix and namespace belong to each other, and the xmlns ones are never
        // bound: a name with a reserved prefix in another namespace gets a fresh prefix.
        Case{"AttributesInTheXMLNamespaceTakeTheXMLPrefix",
             "<xsl:stylesheet version='1.0' " + kXSL +
                 "><xsl:template match='/'><r>"
                 "<xsl:attribute name='a' namespace='http://www.w3.org/XML/1998/namespace'/>"
                 "<xsl:attribute name='p:b' namespace='http://www.w3.org/XML/1998/namespace'/>"
                 "<xsl:attribute name='c' namespace='http://www.w3.org/2000/xmlns/'/>"
                 "</r></xsl:template></xsl:stylesheet>",
             "<r/>", "<r xml:a=\"\" xml:b=\"\"/>"},
        Case{"AttributeWithAReservedPrefixInAnotherNamespace",
             "<xsl:stylesheet version='1.0' " + kXSL +
                 "><xsl:template match='/'><r>"
                 "<xsl:attribute name='xml:a' namespace='urn:o'/>"
                 "<xsl:attribute name='xmlns:b' namespace='urn:o'/>"
                 "</r></xsl:template></xsl:stylesheet>",
             "<r/>", "<r xmlns:ns0=\"urn:o\" ns0:a=\"\" ns0:b=\"\"/>"},
        Case{"ElementsWithReservedPrefixesOrNamespaces",
             "<xsl:stylesheet version='1.0' " + kXSL +
                 "><xsl:template match='/'><out>"
                 "<xsl:element name='xml:a' namespace='urn:o'/>"
                 "<xsl:element name='xmlns:b' namespace='urn:o'/>"
                 "<xsl:element name='c' namespace='http://www.w3.org/XML/1998/namespace'/>"
                 "<xsl:element name='p:d' "
                 "namespace='http://www.w3.org/2000/xmlns/'>text</xsl:element>"
                 "</out></xsl:template></xsl:stylesheet>",
             "<r/>",
             "<out><ns0:a xmlns:ns0=\"urn:o\"/><ns1:b xmlns:ns1=\"urn:o\"/><xml:c/>text</out>"}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace
} // namespace kestro::testing
