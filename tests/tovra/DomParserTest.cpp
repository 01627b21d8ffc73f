// Documents built by TovraDOMParser: the tree for a table of small inputs, IDs
// from both DTD subsets, settings, ownership of the document and failed parses.
#include "tests/support/CountingMemoryManager.hpp"
#include "tests/support/TestStrings.hpp"
#include "tovra/dom/DOMAttr.hpp"
#include "tovra/dom/DOMDocument.hpp"
#include "tovra/dom/DOMDocumentType.hpp"
#include "tovra/dom/DOMElement.hpp"
#include "tovra/dom/DOMEntity.hpp"
#include "tovra/dom/DOMNamedNodeMap.hpp"
#include "tovra/dom/DOMNodeList.hpp"
#include "tovra/dom/DOMNotation.hpp"
#include "tovra/dom/DOMText.hpp"
#include "tovra/framework/MemBufInputSource.hpp"
#include "tovra/parsers/TovraDOMParser.hpp"
#include "tovra/sax/ErrorHandler.hpp"
#include "tovra/sax/SAXParseException.hpp"
#include "tovra/util/OutOfMemoryException.hpp"
#include "tovra/util/PlatformUtils.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace tovra;

namespace {

const std::string kData = std::string(KESTRO_TEST_DATA) + "/tovra/dom/";

std::string utf8(const XMLCh *s) { return kestro::testing::narrowUnits(s); }

std::u16string wide(const std::string &s) { return std::u16string(s.begin(), s.end()); }

// One line per node: kind letter, name, {namespace} when there is one, =value for
// kinds that have one. Attributes follow their element, flagged "id" when isId.
void dumpNode(const DOMNode *n, int depth, std::string &out) {
  // Indexed by the DOM node type, which runs from 1 (element) to 12 (notation): 3 gives T for
  // text, 9 gives # for the document, 10 gives D for the document type. Index 0 is no node type
  // and holds a filler.
  static const char kinds[] = "?EATCRNPM#DFO";
  out += std::string(depth, ' ') + kinds[n->getNodeType()] + ' ' + utf8(n->getNodeName());
  // Null means no namespace and prints nothing. An empty string would print {} instead, so the
  // expected trees tell the two apart.
  if (n->getNamespaceURI() != nullptr) {
    out += " {" + utf8(n->getNamespaceURI()) + "}";
  }
  // Kinds without a value answer null and get no equals sign, while an empty value still shows
  // one: the empty CDATA section in the table prints as #cdata-section= with nothing after it.
  if (n->getNodeValue() != nullptr) {
    out += "=" + utf8(n->getNodeValue());
  }
  if (n->getNodeType() == DOMNode::TEXT_NODE &&
      static_cast<const DOMText *>(n)->isIgnorableWhitespace()) {
    out += " (ignorable)";
  }
  out += '\n';
  // Null for nodes that are not elements. Attributes are printed in map order, which the expected
  // trees fix: those written in the tag first, then the defaulted ones, so key precedes d although
  // the DTD declares d first.
  if (const DOMNamedNodeMap *attrs = n->getAttributes()) {
    for (XMLSize_t i = 0; i < attrs->getLength(); ++i) {
      const auto *a = static_cast<const DOMAttr *>(attrs->item(i));
      out += std::string(depth + 1, ' ') + "@ " + utf8(a->getName());
      if (a->getNamespaceURI() != nullptr) {
        out += " {" + utf8(a->getNamespaceURI()) + "}";
      }
      out += "=" + utf8(a->getValue()) + (a->isId() ? " id" : "") + '\n';
    }
  }
  for (const DOMNode *c = n->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
    dumpNode(c, depth + 1, out);
  }
}

std::string dump(const DOMNode *n) {
  std::string out;
  if (n != nullptr) {
    dumpNode(n, 0, out);
  }
  return out;
}

// The parse ends before this returns, so a temporary string may be passed as xml. The length is
// given explicitly, which lets an empty string stand for an empty input. id becomes the system ID
// of the document.
void parseText(TovraDOMParser &parser, const std::string &xml, const char *id = "mem.xml") {
  MemBufInputSource source(reinterpret_cast<const XMLByte *>(xml.data()), xml.size(), id);
  parser.parse(source);
}

// None of the callbacks throws, so a parse goes on after a validity error and a test can look at
// both the messages and the finished tree. Only the messages of plain errors are kept; warnings
// and fatal errors are just counted.
class RecordingErrors : public ErrorHandler {
public:
  void warning(const SAXParseException &) override { ++warnings; }
  void error(const SAXParseException &e) override { errors.push_back(utf8(e.getMessage())); }
  void fatalError(const SAXParseException &) override { ++fatals; }
  void resetErrors() override {
    warnings = fatals = 0;
    errors.clear();
  }
  int warnings = 0;
  int fatals = 0;
  std::vector<std::string> errors;
};

struct TreeCase {
  const char *what;
  bool namespaces;
  std::string xml;
  std::string tree;
};

TEST(DomParser, TreesOfSmallDocuments) {
  // Two rows need working out. In the entity row, the text of e joins the bracket before it to
  // give "[one ", and f expands inside e to end as " three]". In the attribute row, &#38; is
  // resolved when v is declared, leaving x&#38;y, and once more when v is used, giving x&y; the
  // tab and line feed survive because they come from character references, where literal ones
  // would become spaces.
  const TreeCase cases[] = {
      {"namespaces and xmlns attributes", true,
       "<r xmlns='urn:d' xmlns:p='urn:p' a='1' p:b='2'><p:c/><d xmlns=''/></r>",
       "# #document\n"
       " E r {urn:d}\n"
       "  @ xmlns {http://www.w3.org/2000/xmlns/}=urn:d\n"
       "  @ xmlns:p {http://www.w3.org/2000/xmlns/}=urn:p\n"
       "  @ a=1\n"
       "  @ p:b {urn:p}=2\n"
       "  E p:c {urn:p}\n"
       "  E d\n"
       "   @ xmlns {http://www.w3.org/2000/xmlns/}=\n"},
      {"namespaces off: level-1 names", false, "<p:r xmlns:p='urn:p' p:a='1'/>",
       "# #document\n"
       " E p:r\n"
       "  @ xmlns:p=urn:p\n"
       "  @ p:a=1\n"},
      {"markup outside the document element, white space dropped", true,
       "<?xml version='1.0'?>\n<?before x?>\n<!--c1-->\n<r>t</r>\n<!--after-->\n",
       "# #document\n"
       " P before=x\n"
       " M #comment=c1\n"
       " E r\n"
       "  T #text=t\n"
       " M #comment=after\n"},
      {"CDATA, comments and instructions in content", true,
       "<r>a<![CDATA[<x>&amp;]]>b<!--c--><?pi  d e?><![CDATA[]]></r>",
       "# #document\n"
       " E r\n"
       "  T #text=a\n"
       "  C #cdata-section=<x>&amp;\n"
       "  T #text=b\n"
       "  M #comment=c\n"
       "  P pi=d e\n"
       "  C #cdata-section=\n"},
      {"references and adjacent text make one text node", true,
       "<r>a&amp;b&#x41;&lt;<e/>&#x1F600;</r>",
       "# #document\n"
       " E r\n"
       "  T #text=a&bA<\n"
       "  E e\n"
       "  T #text=\xF0\x9F\x98\x80\n"},
      {"defaulted attributes and DTD comments", true,
       "<!DOCTYPE r [<!-- in the DTD --><!ATTLIST r d CDATA 'dv' key ID #IMPLIED>]>"
       "<r key='k'/>",
       "# #document\n"
       " D r\n"
       " E r\n"
       "  @ key=k id\n"
       "  @ d=dv\n"},
      {"entity expansion", true,
       "<!DOCTYPE r [<!ENTITY e 'one <b>two</b> &f;'><!ENTITY f 'three'>]><r>[&e;]</r>",
       "# #document\n"
       " D r\n"
       " E r\n"
       "  T #text=[one \n"
       "  E b\n"
       "   T #text=two\n"
       "  T #text= three]\n"},
      {"attribute value normalisation and references", true,
       "<!DOCTYPE r [<!ENTITY v 'x&#38;#38;y'>]><r a='1&#9;2&#10;3 &v;' b=\"'\"/>",
       "# #document\n"
       " D r\n"
       " E r\n"
       "  @ a=1\t2\n3 x&y\n"
       "  @ b='\n"},
  };
  for (const TreeCase &c : cases) {
    TovraDOMParser parser;
    parser.setDoNamespaces(c.namespaces);
    try {
      parseText(parser, c.xml);
    } catch (const SAXParseException &e) {
      ADD_FAILURE() << c.what << ": " << utf8(e.getMessage());
      continue;
    }
    EXPECT_EQ(dump(parser.getDocument()), c.tree) << c.what;
  }
}

TEST(DomParser, LocalNamesAndPrefixes) {
  TovraDOMParser parser;
  parser.setDoNamespaces(true);
  parseText(parser, "<p:r xmlns:p='urn:p' p:a='1' b='2'/>");
  DOMElement *r = parser.getDocument()->getDocumentElement();
  EXPECT_EQ(utf8(r->getLocalName()), "r");
  EXPECT_EQ(utf8(r->getPrefix()), "p");
  EXPECT_EQ(utf8(r->getAttributeNS(u"urn:p", u"a")), "1");
  // An attribute without a prefix is in no namespace, and a default namespace would not apply to
  // it either, so the lookup passes null.
  EXPECT_EQ(utf8(r->getAttributeNodeNS(nullptr, u"b")->getLocalName()), "b");
  EXPECT_EQ(utf8(r->getAttributeNodeNS(u"http://www.w3.org/2000/xmlns/", u"p")->getValue()),
            "urn:p");
  EXPECT_EQ(utf8(r->lookupNamespaceURI(u"p")), "urn:p");

  // The setting takes effect at the next parse, which also replaces the document, so r must be
  // fetched again; the old pointer belongs to the earlier tree.
  parser.setDoNamespaces(false);
  parseText(parser, "<p:r xmlns:p='urn:p'/>");
  r = parser.getDocument()->getDocumentElement();
  EXPECT_EQ(r->getLocalName(), nullptr);
  EXPECT_EQ(r->getNamespaceURI(), nullptr);
}

TEST(DomParser, DocumentTypeWithEntitiesAndNotations) {
  TovraDOMParser parser;
  parser.setDoNamespaces(true);
  parser.setLoadExternalDTD(false); // the external subset named below does not exist
  parseText(parser,
            "<?xml version='1.0'?>\n"
            "<!DOCTYPE r PUBLIC '-//Test//DTD r//EN' 'none.dtd' [\n"
            "<!NOTATION gif PUBLIC 'image/gif'>\n"
            "<!NOTATION jpg SYSTEM 'viewer'>\n"
            "<!ENTITY text 'replacement'>\n"
            "<!ENTITY text 'a second declaration does not count'>\n"
            "<!ENTITY pic SYSTEM 'pic.gif' NDATA gif>\n"
            "<!ENTITY % param 'not a general entity'>\n"
            "<!-- a comment of the subset -->\n"
            "<?pi in the subset?>\n"
            "<!ELEMENT r ANY>\n"
            "]>\n"
            "<r>&text;</r>",
            "/tmp/dtd-test.xml");
  DOMDocument *doc = parser.getDocument();
  ASSERT_NE(doc, nullptr);
  DOMDocumentType *dt = doc->getDoctype();
  ASSERT_NE(dt, nullptr);
  EXPECT_EQ(doc->getFirstChild(), dt) << "the comment of the subset is not a document child";
  EXPECT_EQ(dt->getNextSibling(), doc->getDocumentElement());
  EXPECT_EQ(dt->getNextSibling()->getNextSibling(), nullptr);
  EXPECT_EQ(utf8(dt->getName()), "r");
  EXPECT_EQ(utf8(dt->getPublicId()), "-//Test//DTD r//EN");
  EXPECT_EQ(utf8(dt->getSystemId()), "none.dtd");

  // Two of the four entity declarations remain: the repeated text is ignored in favour of the
  // first, and param is a parameter entity.
  const DOMNamedNodeMap *entities = dt->getEntities();
  ASSERT_EQ(entities->getLength(), 2u) << "parameter entities are not listed";
  auto *text = static_cast<DOMEntity *>(entities->getNamedItem(u"text"));
  auto *pic = static_cast<DOMEntity *>(entities->getNamedItem(u"pic"));
  ASSERT_NE(text, nullptr);
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(text->getNotationName(), nullptr);
  EXPECT_EQ(text->getSystemId(), nullptr);
  EXPECT_EQ(utf8(pic->getNotationName()), "gif");
  const std::string picId = utf8(pic->getSystemId());
  EXPECT_EQ(picId.substr(picId.size() - 7), "pic.gif");
  EXPECT_EQ(utf8(doc->getDocumentElement()->getTextContent()), "replacement");

  const DOMNamedNodeMap *notations = dt->getNotations();
  ASSERT_EQ(notations->getLength(), 2u);
  auto *gif = static_cast<DOMNotation *>(notations->getNamedItem(u"gif"));
  ASSERT_NE(gif, nullptr);
  EXPECT_EQ(utf8(gif->getPublicId()), "image/gif");
  EXPECT_EQ(gif->getSystemId(), nullptr);
  const std::string viewer =
      utf8(static_cast<DOMNotation *>(notations->getNamedItem(u"jpg"))->getSystemId());
  // Keeps the subtraction below from wrapping: with fewer than 6 characters the unsigned start
  // would be huge and substr would throw.
  ASSERT_GE(viewer.size(), 6u);
  EXPECT_EQ(viewer.substr(viewer.size() - 6), "viewer");

  // The subset is written out from the declarations and not copied from the source: the input
  // quotes with apostrophes, the expected strings with double quotes. Comments are kept,
  // processing instructions are not.
  const std::string subset = utf8(dt->getInternalSubset());
  for (const char *expected :
       {"<!NOTATION gif PUBLIC \"image/gif\">", "<!ENTITY text \"replacement\">",
        "<!ENTITY % param \"not a general entity\">", "<!-- a comment of the subset -->",
        "<!ELEMENT r ANY>", " NDATA gif>"}) {
    EXPECT_NE(subset.find(expected), std::string::npos) << expected << " in\n" << subset;
  }
  EXPECT_EQ(subset.find("pi in the subset"), std::string::npos);
  // The first and the last match coincide when the text occurs at most once, so this excludes a
  // duplicate but does not require the declaration to be there.
  EXPECT_EQ(subset.find("second declaration"), subset.rfind("second declaration"))
      << "each declaration is written once";

  // A document type without brackets has no internal subset, which is null and not an empty
  // string. Loading of external subsets is still off, so none.dtd need not exist.
  parseText(parser, "<!DOCTYPE r SYSTEM 'none.dtd'><r/>");
  EXPECT_EQ(parser.getDocument()->getDoctype()->getInternalSubset(), nullptr);
}

TEST(DomParser, ExternalSubsetDeclarationsAndIds) {
  TovraDOMParser parser;
  parser.setDoNamespaces(true);
  parser.parse((kData + "external.xml").c_str());
  DOMDocument *doc = parser.getDocument();
  ASSERT_NE(doc, nullptr);
  DOMElement *i1 = doc->getElementById(u"i1");
  DOMElement *i2 = doc->getElementById(u"i2");
  ASSERT_NE(i1, nullptr) << "ID declared in the external subset";
  ASSERT_NE(i2, nullptr);
  EXPECT_EQ(i1->getNextElementSibling(), i2);
  EXPECT_EQ(doc->getElementById(u"i3"), nullptr);
  EXPECT_EQ(utf8(i1->getAttribute(u"kind")), "book") << "default from the external subset";
  EXPECT_EQ(utf8(i2->getAttribute(u"kind")), "cd");
  EXPECT_EQ(utf8(i1->getTextContent()), "Declared first, in the internal subset")
      << "the internal subset is read first, so its declaration binds";
  DOMDocumentType *dt = doc->getDoctype();
  ASSERT_NE(dt, nullptr);
  EXPECT_EQ(dt->getEntities()->getLength(), 1u);
  EXPECT_NE(dt->getNotations()->getNamedItem(u"png"), nullptr) << "notation of the external subset";
  const std::string subset = utf8(dt->getInternalSubset());
  EXPECT_NE(subset.find("Declared first"), std::string::npos);
  EXPECT_EQ(subset.find("ELEMENT"), std::string::npos) << "external declarations stay out";
  EXPECT_NE(utf8(doc->getDocumentURI()).find("external.xml"), std::string::npos);
}

TEST(DomParser, IdsFromTheInternalSubsetAndDefaults) {
  TovraDOMParser parser;
  // No validation scheme is set: the ATTLIST alone makes an attribute an ID. The two empty f
  // elements both receive the default dflt, and the first in document order has to win.
  parseText(parser, "<!DOCTYPE r [<!ATTLIST e key ID #IMPLIED><!ATTLIST f fid ID 'dflt'>]>"
                    "<r><e key='a'/><e key='b'><e key='c'/></e><f/><f/><g key='z'/></r>");
  DOMDocument *doc = parser.getDocument();
  struct Case {
    const XMLCh *id;
    const char *element;
    int position; // among the elements of that name, in document order
  } cases[] = {{u"a", "e", 0}, {u"b", "e", 1}, {u"c", "e", 2}, {u"dflt", "f", 0}};
  for (const Case &c : cases) {
    DOMElement *found = doc->getElementById(c.id);
    ASSERT_NE(found, nullptr) << utf8(c.id);
    // Document order counts c, nested in b, as the third e, hence its position 2. Comparing node
    // pointers shows that the very same element is returned.
    DOMNodeList *same = doc->getElementsByTagName(wide(c.element).c_str());
    EXPECT_EQ(found, same->item(c.position)) << utf8(c.id);
  }
  EXPECT_EQ(doc->getElementById(u"z"), nullptr) << "key is an ID only on e";
  // The attribute is present on g, so the failed lookup of z comes from its type and not from a
  // missing node.
  EXPECT_FALSE(doc->getElementsByTagName(u"g")->item(0)->getAttributes()->item(0) == nullptr);
  EXPECT_FALSE(
      static_cast<DOMAttr *>(doc->getElementsByTagName(u"g")->item(0)->getAttributes()->item(0))
          ->isId());
}

TEST(DomParser, Encodings) {
  struct Case {
    const char *file;
    // Expected text in UTF-8. The last character of the UTF-16 case, U+1F600, takes a surrogate
    // pair in UTF-16, so it checks that pairs survive the parse.
    std::string text;
  } cases[] = {{"latin1.xml", "caf\xC3\xA9 \xC3\xBC"},
               {"utf16.xml", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"}};
  for (const Case &c : cases) {
    TovraDOMParser parser;
    parser.parse((kData + c.file).c_str());
    ASSERT_NE(parser.getDocument(), nullptr) << c.file;
    DOMElement *r = parser.getDocument()->getDocumentElement();
    EXPECT_EQ(utf8(r->getTextContent()), c.text) << c.file;
    EXPECT_EQ(utf8(r->getAttribute(u"a")), "\xC3\xA9t\xC3\xA9") << c.file;
  }
}

TEST(DomParser, IgnorableWhitespaceFollowsTheSetting) {
  // The model (a)* allows no text directly in r, so the white space around a is ignorable, while
  // the blanks inside a are character data and stay under both settings.
  const std::string xml = "<!DOCTYPE r [<!ELEMENT r (a)*><!ELEMENT a (#PCDATA)>]>"
                          "<r>\n  <a> text </a>\n</r>";
  for (bool include : {true, false}) {
    TovraDOMParser parser;
    RecordingErrors errors;
    parser.setErrorHandler(&errors);
    parser.setValidationScheme(TovraDOMParser::Val_Always);
    parser.setIncludeIgnorableWhitespace(include);
    parseText(parser, xml);
    EXPECT_TRUE(errors.errors.empty());
    // In the first text node the value is a line feed and two spaces, and the dump adds "
    // (ignorable)" with a space of its own, hence three spaces before the bracket.
    const std::string expected = include ? "# #document\n"
                                           " D r\n"
                                           " E r\n"
                                           "  T #text=\n   (ignorable)\n"
                                           "  E a\n"
                                           "   T #text= text \n"
                                           "  T #text=\n (ignorable)\n"
                                         : "# #document\n"
                                           " D r\n"
                                           " E r\n"
                                           "  E a\n"
                                           "   T #text= text \n";
    EXPECT_EQ(dump(parser.getDocument()), expected) << "include " << include;
  }
}

TEST(DomParser, CommentNodesCanBeLeftOut) {
  TovraDOMParser parser;
  EXPECT_TRUE(parser.getCreateCommentNodes());
  parser.setCreateCommentNodes(false);
  parseText(parser, "<!--a--><r>x<!--b-->y</r>");
  // With the comment left out, x and y become one text node, where a kept comment would part them.
  EXPECT_EQ(dump(parser.getDocument()), "# #document\n E r\n  T #text=xy\n");
}

TEST(DomParser, ValidationSchemes) {
  const std::string invalid = "<!DOCTYPE r [<!ELEMENT r EMPTY>]><r><x/></r>";
  const std::string noGrammar = "<r><x/></r>";
  // Val_Auto follows the document: it reports errors when there is a DTD and stays silent without
  // one, whereas Val_Always treats a missing grammar as an error in itself.
  struct Case {
    TovraDOMParser::ValSchemes scheme;
    const std::string *xml;
    bool errors;
  } cases[] = {
      {TovraDOMParser::Val_Never, &invalid, false},   {TovraDOMParser::Val_Always, &invalid, true},
      {TovraDOMParser::Val_Auto, &invalid, true},     {TovraDOMParser::Val_Auto, &noGrammar, false},
      {TovraDOMParser::Val_Always, &noGrammar, true},
  };
  for (const Case &c : cases) {
    TovraDOMParser parser;
    RecordingErrors errors;
    parser.setErrorHandler(&errors);
    parser.setValidationScheme(c.scheme);
    EXPECT_EQ(parser.getValidationScheme(), c.scheme);
    parseText(parser, *c.xml);
    EXPECT_EQ(!errors.errors.empty(), c.errors) << "scheme " << c.scheme << " on " << *c.xml;
    EXPECT_EQ(parser.getErrorCount() != 0, c.errors);
    EXPECT_NE(parser.getDocument(), nullptr) << "validity errors still give a document";
  }
}

TEST(DomParser, FailedParseLeavesNoDocument) {
  TovraDOMParser parser;
  // A successful parse comes first, so that a null document later shows that the failed parse
  // dropped the old one.
  parseText(parser, "<ok/>");
  ASSERT_NE(parser.getDocument(), nullptr);
  struct Case {
    const char *what;
    std::string xml;
    XMLFileLoc line;
    // Only the unbound prefix needs this on; with namespaces off, p:a is an ordinary name.
    bool namespaces;
  } cases[] = {
      {"mismatched end tag", "<r>\n<a>\n</r>", 3, false},
      {"unbound prefix", "<r>\n\n  <p:a/></r>", 3, true},
      {"text after the document element", "<r/>\nx", 2, false},
      {"empty input", "", 1, false},
  };
  for (const Case &c : cases) {
    parser.setDoNamespaces(c.namespaces);
    bool thrown = false;
    try {
      parseText(parser, c.xml);
    } catch (const SAXParseException &e) {
      thrown = true;
      EXPECT_EQ(e.getLineNumber(), c.line) << c.what;
      if (!c.xml.empty()) {
        EXPECT_GT(e.getColumnNumber(), 0u) << c.what;
      }
    }
    EXPECT_TRUE(thrown) << c.what;
    EXPECT_EQ(parser.getDocument(), nullptr) << c.what;
  }
  // The parser is usable again afterwards.
  parseText(parser, "<again/>");
  EXPECT_EQ(utf8(parser.getDocument()->getDocumentElement()->getNodeName()), "again");
}

TEST(DomParser, FatalErrorFailsEvenWhenTheHandlerReturns) {
  TovraDOMParser parser;
  RecordingErrors errors;
  parser.setErrorHandler(&errors);
  // Even with this off and a handler that returns normally, the parse must throw and leave no
  // document. The handler's count only has to be above zero; the test does not fix how many fatal
  // errors are reported.
  parser.setExitOnFirstFatalError(false);
  EXPECT_THROW(parseText(parser, "<r><a></r>"), SAXParseException);
  EXPECT_GT(errors.fatals, 0);
  EXPECT_EQ(parser.getDocument(), nullptr);
}

// Counts blocks so the test can see who still holds memory.
using CountingManager = kestro::test::CountingMemoryManager;

TEST(DomParser, AdoptedDocumentsOutliveTheParser) {
  // Declared before the parser and the adopted document because both hold memory from it until
  // they are freed.
  CountingManager mm;
  DOMDocument *adopted = nullptr;
  std::size_t withParserOnly = 0;
  {
    TovraDOMParser parser(nullptr, &mm);
    parseText(parser, "<first><kid/></first>");
    // Ownership passes to the caller: the parser then has no document, and a second call returns
    // null.
    adopted = parser.adoptDocument();
    ASSERT_NE(adopted, nullptr);
    EXPECT_EQ(parser.getDocument(), nullptr);
    EXPECT_EQ(parser.adoptDocument(), nullptr);
    parseText(parser, "<second/>"); // must not touch the adopted document
    EXPECT_EQ(utf8(adopted->getDocumentElement()->getNodeName()), "first");
    parseText(parser, "<third/>"); // frees "second", which the parser still owned
    EXPECT_EQ(utf8(parser.getDocument()->getDocumentElement()->getNodeName()), "third");
    // Taken while the parser, the third document and the adopted one are all alive. After the
    // scope ends only the adopted one remains, so the figure must fall but not reach zero.
    withParserOnly = mm.live();
  }
  EXPECT_LT(mm.live(), withParserOnly);
  EXPECT_FALSE(mm.live() == 0) << "the adopted document still holds its blocks";
  EXPECT_EQ(utf8(adopted->getDocumentElement()->getFirstChild()->getNodeName()), "kid");
  // The parser is gone, so nothing else will free this document. A count of zero afterwards shows
  // that neither it nor the parser left a block behind.
  adopted->release();
  EXPECT_TRUE(mm.live() == 0) << "releasing the adopted document frees the rest";
}

TEST(DomParser, DocumentsCanBeChangedAfterParsing) {
  TovraDOMParser parser;
  parser.setDoNamespaces(true);
  parseText(parser, "<!DOCTYPE r [<!ATTLIST r id ID #IMPLIED>]><r id='x'>a<b/>c</r>");
  DOMDocument *doc = parser.getDocument();
  DOMElement *r = doc->getElementById(u"x");
  ASSERT_NE(r, nullptr);
  // The children are a, b and c at 0, 1 and 2. Removing b leaves two adjacent text nodes, which
  // normalize merges into "ac".
  r->removeChild(r->getChildNodes()->item(1));
  r->normalize();
  EXPECT_EQ(r->getChildNodes()->getLength(), 1u);
  EXPECT_EQ(utf8(r->getFirstChild()->getNodeValue()), "ac");
  r->setAttributeNS(u"urn:n", u"n:added", u"v");
  EXPECT_EQ(utf8(r->getAttributeNS(u"urn:n", u"added")), "v");
}

TEST(DomParser, FinishedDocumentsServeSeveralReaders) {
  // DTDs know no namespaces, so the ATTLIST names the element by its full p:e. No white space
  // stands between the elements, so child i of the root is the element whose ID is e followed by
  // i.
  std::string xml = "<!DOCTYPE r [<!ATTLIST p:e id ID #IMPLIED>]><r xmlns:p='urn:p'>";
  for (int i = 0; i < 200; ++i) {
    xml += "<p:e id='e" + std::to_string(i) + "'>t" + std::to_string(i) + "<b/>u</p:e>";
  }
  xml += "</r>";
  TovraDOMParser parser;
  parser.setDoNamespaces(true);
  parseText(parser, xml);
  const DOMDocument *doc = parser.getDocument();
  // Every reader runs the operations that fill the document's caches lazily.
  auto read = [doc](int seed, int *mismatches) {
    for (int round = 0; round < 20; ++round) {
      for (int k = 0; k < 200; ++k) {
        // 37 and 200 share no factor, so each round visits all 200 elements once in scattered
        // order, while seed and round shift the start: seed 13 in round 0 visits 13, 50, 87 and so
        // on. The four threads therefore begin at different elements.
        const int i = (k * 37 + seed + round) % 200;
        const std::u16string id = u"e" + wide(std::to_string(i));
        const DOMElement *e = doc->getElementById(id.c_str());
        const DOMNode *byList = doc->getDocumentElement()->getChildNodes()->item(i);
        if (e == nullptr || e != byList || utf8(e->getPrefix()) != "p" ||
            utf8(e->getTextContent()) != "t" + std::to_string(i) + "u" ||
            e->getElementsByTagName(u"b")->getLength() != 1 || !e->hasAttributes()) {
          ++*mismatches;
        }
      }
    }
  };
  // One counter per thread, written by that thread alone and read after the joins, so no lock or
  // atomic is needed.
  int mismatches[4] = {0, 0, 0, 0};
  std::vector<std::thread> readers;
  readers.reserve(4);
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back(read, t * 13, &mismatches[t]);
  }
  // The readers must end before the counters are read and before the parser, which owns doc, goes
  // out of scope.
  for (std::thread &t : readers) {
    t.join();
  }
  for (int m : mismatches) {
    EXPECT_EQ(m, 0);
  }
}

} // namespace
