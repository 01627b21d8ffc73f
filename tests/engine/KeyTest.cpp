// xsl:key and key(): stylesheet + source -> exact output.
#include "../support/StylesheetRunner.hpp"

#include "kestro/dom/FormatterToSourceTree.hpp"
#include "kestro/dom/KestroNamedNodeMap.hpp"
#include "kestro/dom/KestroSourceTreeDocument.hpp"
#include "kestro/dom/KestroSourceTreeDocumentFragment.hpp"
#include "kestro/engine/KeyTables.hpp"
#include "kestro/foundation/KestroMemMgrs.hpp"
#include "tovra/sax/AttributeList.hpp"

#include <gtest/gtest.h>

namespace kestro::testing {
namespace {

std::string sheet(const std::string &body, const std::string &extra = "") {
  return "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'" +
         extra + "><xsl:output method='text'/>" + body + "</xsl:stylesheet>";
}

// Writes the name and @id of each node of `select`, as "name:id ".
std::string listing(const std::string &select) {
  return "<xsl:template match='/'><xsl:for-each select=\"" + select +
         "\"><xsl:value-of select='name()'/>:<xsl:value-of select='@id'/><xsl:text> "
         "</xsl:text></xsl:for-each></xsl:template>";
}

// count(key('k','a')) for a key over `match` using `use`.
std::string countFor(const std::string &match, const std::string &use) {
  return sheet("<xsl:key name='k' match=\"" + match + "\" use=\"" + use +
                   "\"/><xsl:template match='/'><xsl:value-of "
                   "select=\"count(key('k','a'))\"/></xsl:template>",
               " xmlns:n='urn:n'");
}

// One node of each kind, the three elements and their attributes all with the value a.
const std::string kKinds =
    "<r xmlns:n='urn:n'><i v='a'/><j v='a'/><n:k v='a'/><!--a--><?a a?>a</r>";

struct Case {
  const char *name;
  std::string stylesheet;
  std::string source;
  std::string expected;
};

class KeyTest : public ::testing::TestWithParam<Case> {};

TEST_P(KeyTest, ProducesExactOutput) {
  static StylesheetRunner s_runner;
  const Case &c = GetParam();
  const RunnerResult result = s_runner.run(c.stylesheet, c.source);
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, c.expected);
}

const std::string kBooks =
    "<lib><b id='1'><a>x</a><a>y</a></b><b id='2'><a>y</a></b><b id='3'><a>z</a><a>x</a>"
    "<a>x</a></b><c id='4' a='x'/></lib>";

INSTANTIATE_TEST_SUITE_P(
    Lookups, KeyTest,
    ::testing::Values(
        // Several values per node and several nodes per value; a node whose values
        // repeat is listed once.
        Case{"ManyValuesPerNodeAndNodesPerValue",
             sheet("<xsl:key name='k' match='b' use='a'/>" + listing("key('k','x')")), kBooks,
             "b:1 b:3 "},
        Case{"OneValueManyNodes", sheet("<xsl:key name='k' match='b' use='a'/>" +
                                        listing("key('k','y')")),
             kBooks, "b:1 b:2 "},
        Case{"NoNodeHasTheValue",
             sheet("<xsl:key name='k' match='b' use='a'/><xsl:template match='/'>"
                   "<xsl:value-of select=\"count(key('k','none'))\"/></xsl:template>"),
             kBooks, "0"},
        // A node-set argument is the union over the string values of all its nodes,
        // in document order, without duplicates.
        Case{"NodeSetArgumentIsTheUnion",
             sheet("<xsl:key name='k' match='b' use='a'/>" +
                   listing("key('k', //b[@id='3']/a | //b[@id='2']/a)")),
             kBooks, "b:1 b:2 b:3 "},
        // An empty string value among several takes part like any other value.
        Case{"EmptyValueInNodeSetArgument",
             sheet("<xsl:key name='k' match='i' use='@v'/>" + listing("key('k', //j/@w)")),
             "<r><i id='1' v='a'/><i id='2' v=''/><i id='3' v='b'/><i id='4' v='c'/>"
             "<j w='b'/><j w=''/><j w='a'/></r>",
             "i:1 i:2 i:3 "},
        Case{"NumberArgumentUsesItsString",
             sheet("<xsl:key name='k' match='i' use='@v'/>" + listing("key('k', 1+1)")),
             "<r><i id='1' v='2'/><i id='2' v='2.0'/></r>", "i:1 "},
        // Declarations of one name add to one index.
        Case{"DeclarationsOfOneNameMerge",
             sheet("<xsl:key name='k' match='b' use='@id'/><xsl:key name='k' match='c' "
                   "use='@a'/>" +
                   listing("key('k','x') | key('k','2')")),
             kBooks, "b:2 c:4 "},
        Case{"AttributesAreIndexed",
             sheet("<xsl:key name='k' match='@a' use='.'/><xsl:template match='/'>"
                   "<xsl:for-each select=\"key('k','x')\"><xsl:value-of select='name(..)'/>"
                   "</xsl:for-each></xsl:template>"),
             kBooks, "c"},
        Case{"TextNodesAreIndexed",
             sheet("<xsl:key name='k' match='text()' use='.'/><xsl:template match='/'>"
                   "<xsl:value-of select=\"count(key('k','x'))\"/></xsl:template>"),
             kBooks, "3"},
        // The use expression sees the node as the only member of its context list.
        Case{"UseRunsWithTheNodeAsContextList",
             sheet("<xsl:key name='k' match='i' use='concat(position(), last())'/>" +
                   listing("key('k','11')")),
             "<r><i id='1'/><i id='2'/></r>", "i:1 i:2 "},
        Case{"UseReturningNothingIndexesNothing",
             sheet("<xsl:key name='k' match='i' use='@missing'/><xsl:template match='/'>"
                   "<xsl:value-of select=\"count(key('k',''))\"/></xsl:template>"),
             "<r><i/></r>", "0"},
        Case{"PrefixedKeyName",
             sheet("<xsl:key name='p:k' match='i' use='@v'/>" + listing("key('q:k','a')"),
                   " xmlns:p='urn:k' xmlns:q='urn:k'"),
             "<r><i id='1' v='a'/></r>", "i:1 "},
        // An unprefixed key name is in no namespace even under a default namespace.
        Case{"UnprefixedNameIgnoresDefaultNamespace",
             sheet("<xsl:key name='k' match='i' use='@v'/>" + listing("key('k','a')"),
                   " xmlns='urn:default'"),
             "<r><i id='1' v='a'/></r>", "i:1 "},
        // A key in a pattern: the template matches the nodes key() gives.
        Case{"KeyInMatchPattern",
             sheet("<xsl:key name='k' match='i' use='@v'/><xsl:template match='/'>"
                   "<xsl:apply-templates select='//i'/></xsl:template><xsl:template "
                   "match=\"key('k','a')\">[<xsl:value-of select='@id'/>]</xsl:template>"
                   "<xsl:template match='i'>-</xsl:template>"),
             "<r><i id='1' v='a'/><i id='2' v='b'/><i id='3' v='a'/></r>", "[1]-[3]"},
        // Key patterns match nodes of every kind the key indexes.
        Case{"KeyPatternMatchesAttributes",
             sheet("<xsl:key name='k' match='@v' use='.'/><xsl:template match='/'>"
                   "<xsl:apply-templates select='//@v'/></xsl:template><xsl:template "
                   "match=\"key('k','a')\">[<xsl:value-of select='../@id'/>]</xsl:template>"
                   "<xsl:template match='@*'>-</xsl:template>"),
             "<r><i id='1' v='a'/><i id='2' v='b'/><i id='3' v='a'/></r>", "[1]-[3]"},
        Case{"KeyPatternMatchesText",
             sheet("<xsl:key name='k' match='text()' use='.'/><xsl:template match=\"key('k',"
                   "'a')\">[a]</xsl:template>"),
             "<r><i>a</i><i>b</i><i>a</i></r>", "[a]b[a]"},
        // key() looks in the document of the context node.
        Case{"LooksInTheContextNodesDocument",
             sheet("<xsl:key name='k' match='i' use='@v'/><xsl:template match='/'>"
                   "<xsl:for-each select='r/i'><xsl:value-of select=\"count(key('k', "
                   "@v))\"/></xsl:for-each></xsl:template>"),
             "<r><i v='a'/><i v='b'/><i v='a'/></r>", "212"},
        // Each shape of pattern indexes the nodes of its kinds and names, and only those.
        Case{"CommentPattern", countFor("comment()", "."), kKinds, "1"},
        Case{"ProcessingInstructionPattern", countFor("processing-instruction()", "name()"),
             kKinds, "1"},
        Case{"RootPattern", countFor("/", "'a'"), kKinds, "1"},
        Case{"AnyChildNodePattern", countFor("node()", "'a'"), kKinds, "7"},
        Case{"UnionOfNames", countFor("i|j", "@v"), kKinds, "2"},
        Case{"AnyElementPattern", countFor("*", "@v"), kKinds, "3"},
        Case{"AnyAttributePattern", countFor("@*", "."), kKinds, "3"},
        Case{"NamespaceWildcardPattern", countFor("n:*", "@v"), kKinds, "1"},
        Case{"UnionOfElementAndAttribute", countFor("i|@v", "'a'"), kKinds, "4"},
        // A use value that is the text of the node's only child, as the tree holds
        // it: white space the stylesheet strips is no text, kept white space is.
        Case{"StrippedTextIsNoValue",
             "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/"
             "Transform'><xsl:output method='text'/><xsl:strip-space elements='w'/>"
             "<xsl:key name='k' match='i' use='w'/><xsl:template match='/'>"
             "<xsl:for-each select=\"key('k', '')\"><xsl:value-of select='@id'/></xsl:for-each>"
             ";<xsl:value-of select=\"count(key('k', ' '))\"/></xsl:template></xsl:stylesheet>",
             "<r><i id='1'><w> </w></i><i id='2'><w/></i><i id='3'><w>x</w></i></r>", "12;0"},
        Case{"KeptWhiteSpaceIsAValue",
             sheet("<xsl:key name='k' match='i' use='w'/>" + listing("key('k', ' ')")),
             "<r><i id='1'><w> </w></i><i id='2'><w/></i></r>", "i:1 "},
        Case{"ValueAcrossSeveralTextNodes",
             sheet("<xsl:key name='k' match='i' use='w'/>" + listing("key('k', 'abc')")),
             "<r><i id='1'><w>a<![CDATA[b]]>c</w></i><i id='2'><w><![CDATA[abc]]></w></i>"
             "<i id='3'><w>a<x>b</x>c</w></i><i id='4'><w>ab</w></i></r>",
             "i:1 i:2 i:3 "},
        // The argument's nodes are looked up by their string values the same way.
        Case{"ArgumentNodesByTheirText",
             sheet("<xsl:key name='k' match='i' use='@v'/>" + listing("key('k', //j)")),
             "<r><i id='1' v='ab'/><i id='2' v='c'/><i id='3' v=' '/><j>a<![CDATA[b]]></j>"
             "<j><![CDATA[c]]></j><j> </j></r>",
             "i:1 i:2 i:3 "},
        Case{"KeyOverKeyResult",
             sheet("<xsl:key name='byId' match='b' use='@id'/><xsl:key name='byA' match='b' "
                   "use='a'/>" +
                   listing("key('byA', key('byId','2')/a)")),
             kBooks, "b:1 b:2 "}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

TEST(KeyErrorTest, UndeclaredKeyNameIsAnError) {
  StylesheetRunner runner;
  const RunnerResult result =
      runner.run(sheet("<xsl:key name='k' match='i' use='.'/><xsl:template match='/'>"
                       "<xsl:value-of select=\"count(key('other','x'))\"/></xsl:template>"),
                 "<r><i>x</i></r>");
  ASSERT_FALSE(result.ok);
  EXPECT_EQ(result.failure, "There is no xsl:key instruction with the expanded name 'other'.");
}

TEST(KeyErrorTest, NoKeysDeclaredIsAnError) {
  StylesheetRunner runner;
  const RunnerResult result = runner.run(
      sheet("<xsl:template match='/'><xsl:value-of select=\"count(key('k','x'))\"/>"
            "</xsl:template>"),
      "<r/>");
  ASSERT_FALSE(result.ok);
  EXPECT_EQ(result.failure, "There is no xsl:key instruction with the expanded name 'k'.");
}

TEST(KeyErrorTest, WrongArgumentCountIsAnError) {
  StylesheetRunner runner;
  const RunnerResult result =
      runner.run(sheet("<xsl:key name='k' match='i' use='.'/><xsl:template match='/'>"
                       "<xsl:value-of select=\"count(key('k'))\"/></xsl:template>"),
                 "<r/>");
  ASSERT_FALSE(result.ok);
  EXPECT_NE(result.failure.find("The function 'key()' requires two arguments."),
            std::string::npos)
      << result.failure;
}

TEST(KeyErrorTest, KeyInsideKeyDeclarationIsRefused) {
  StylesheetRunner runner;
  const RunnerResult result =
      runner.run(sheet("<xsl:key name='k' match='i' use=\"key('k','x')\"/>"), "<r/>");
  ASSERT_FALSE(result.ok);
}

TEST(KeyErrorTest, VariableInsideKeyDeclarationIsRefused) {
  StylesheetRunner runner;
  const RunnerResult result = runner.run(
      sheet("<xsl:variable name='v' select='1'/><xsl:key name='k' match='i' use='$v'/>"),
      "<r/>");
  ASSERT_FALSE(result.ok);
}

// Enough values to make the index grow several times: every value still finds its own
// nodes, in document order, and a value that no node has finds none.
TEST(KeyRunTest, ManyValuesEachFindTheirNodes) {
  std::string source = "<r>";
  for (int i = 0; i < 300; ++i) {
    // Values 0..99, each on three elements spread through the document; the element
    // numbered 7 also carries the value twice, and must still be listed once.
    source += "<i id='" + std::to_string(i) + "' v='" + std::to_string(i % 100) + "'>" +
              (i == 7 ? "<w>7</w><w>7</w>" : "") + "</i>";
  }
  source += "</r>";
  StylesheetRunner runner;
  const RunnerResult result = runner.run(
      sheet("<xsl:key name='k' match='i' use='@v | w'/><xsl:template match='/'>"
            "<xsl:for-each select='r/i[@id &lt; 100]'>"
            "<xsl:for-each select=\"key('k', @v)\"><xsl:value-of select='@id'/>,</xsl:for-each>"
            "<xsl:text>;</xsl:text></xsl:for-each>"
            "<xsl:value-of select=\"count(key('k', '100'))\"/></xsl:template>"),
      source);
  ASSERT_TRUE(result.ok) << result.failure;
  std::string expected;
  for (int v = 0; v < 100; ++v) {
    expected += std::to_string(v) + "," + std::to_string(v + 100) + "," +
                std::to_string(v + 200) + ",;";
  }
  expected += "0";
  EXPECT_EQ(result.output, expected);
}

// A compiled stylesheet keeps no index: the second source is indexed afresh.
TEST(KeyRunTest, EachTransformIndexesItsOwnSource) {
  StylesheetRunner runner;
  const std::vector<RunnerResult> results =
      runner.runTwice(sheet("<xsl:key name='k' match='i' use='@v'/><xsl:template match='/'>"
                            "<xsl:value-of select=\"count(key('k','a'))\"/></xsl:template>"),
                      "<r><i v='a'/><i v='a'/></r>", "<r><i v='a'/><i v='b'/></r>");
  ASSERT_EQ(results.size(), 2u);
  ASSERT_TRUE(results[0].ok) << results[0].failure;
  ASSERT_TRUE(results[1].ok) << results[1].failure;
  EXPECT_EQ(results[0].output, "2");
  EXPECT_EQ(results[1].output, "1");
}

// One attribute a="v", for building trees by hand.
class OneAttribute : public tovra::AttributeList {
public:
  tovra::XMLSize_t getLength() const override { return 1; }
  const tovra::XMLCh *getName(tovra::XMLSize_t) const override { return u"a"; }
  const tovra::XMLCh *getType(tovra::XMLSize_t) const override { return u"CDATA"; }
  const tovra::XMLCh *getValue(tovra::XMLSize_t) const override { return u"v"; }
  const tovra::XMLCh *getType(const tovra::XMLCh *) const override { return u"CDATA"; }
  const tovra::XMLCh *getValue(const tovra::XMLCh *) const override { return u"v"; }
  const tovra::XMLCh *getValue(const char *) const override { return u"v"; }
};

// <x a="v"><y>t</y></x>, written through `builder`.
void buildTree(FormatterToSourceTree &builder) {
  OneAttribute attribute;
  builder.startDocument();
  builder.startElement(u"x", attribute);
  builder.startElement(u"y", attribute);
  builder.characters(u"t", 1);
  builder.endElement(u"y");
  builder.endElement(u"x");
  builder.endDocument();
}

// Nodes of a document are indexed in their document; nodes of a result tree fragment
// (content under a fragment of a childless document) only within their own fragment.
TEST(KeyRootTest, DocumentNodesUseTheirDocumentFragmentNodesTheirFragment) {
  MemoryManager &manager = KestroMemMgrs::getDefault();
  KestroSourceTreeDocument *document = KestroSourceTreeDocument::create(manager, false);
  KestroSourceTreeDocument *carrier = KestroSourceTreeDocument::create(manager, false);
  {
    FormatterToSourceTree documentBuilder(manager, document);
    buildTree(documentBuilder);
    KestroSourceTreeDocumentFragment first(manager, *carrier);
    KestroSourceTreeDocumentFragment second(manager, *carrier);
    FormatterToSourceTree firstBuilder(carrier, &first, manager);
    buildTree(firstBuilder);
    FormatterToSourceTree secondBuilder(carrier, &second, manager);
    buildTree(secondBuilder);

    KestroNode *const x = document->getFirstChild();
    ASSERT_NE(x, nullptr);
    KestroNode *const y = x->getFirstChild();
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(KeyTables::getKeyRoot(*document), document);
    EXPECT_EQ(KeyTables::getKeyRoot(*x), document);
    EXPECT_EQ(KeyTables::getKeyRoot(*y->getFirstChild()), document);
    EXPECT_EQ(KeyTables::getKeyRoot(*x->getAttributes()->item(0)), document);

    EXPECT_EQ(carrier->getFirstChild(), nullptr);
    for (KestroSourceTreeDocumentFragment *fragment : {&first, &second}) {
      KestroNode *const fx = fragment->getFirstChild();
      ASSERT_NE(fx, nullptr);
      KestroNode *const fy = fx->getFirstChild();
      ASSERT_NE(fy, nullptr);
      EXPECT_EQ(KeyTables::getKeyRoot(*fragment), fragment);
      EXPECT_EQ(KeyTables::getKeyRoot(*fx), fragment);
      EXPECT_EQ(KeyTables::getKeyRoot(*fy->getFirstChild()), fragment);
      EXPECT_EQ(KeyTables::getKeyRoot(*fy->getAttributes()->item(0)), fragment);
    }
  }
  KestroSourceTreeDocument::destroy(carrier);
  KestroSourceTreeDocument::destroy(document);
}

} // namespace
} // namespace kestro::testing
