// The builder behind the DOM parser, fed with SAX2 events directly: the paths that
// depend on events the reader may or may not send (entity boundaries, repeated
// declarations) and the data-model rules for what becomes a node.
#include "tovra/dom/impl/DOMTreeBuilder.hpp"
#include "tovra/dom/DOMAttr.hpp"
#include "tovra/dom/DOMDocument.hpp"
#include "tovra/dom/DOMDocumentType.hpp"
#include "tovra/dom/DOMElement.hpp"
#include "tovra/dom/DOMEntity.hpp"
#include "tovra/dom/DOMException.hpp"
#include "tovra/dom/DOMNamedNodeMap.hpp"
#include "tovra/dom/DOMText.hpp"
#include "tovra/sax2/Attributes.hpp"
#include "tovra/util/PlatformUtils.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tovra;
using BuilderImpl = impl::DOMTreeBuilder;

namespace {

// A null pointer becomes the visible text <null>, because std::u16string must not be built from
// one. Comparisons can then tell a null result from an empty string.
std::u16string str(const XMLCh *s) { return s == nullptr ? u"<null>" : std::u16string(s); }

// Attributes as a reader would hand them over: qualified name, URI, type, value.
class TestAttributes : public Attributes {
public:
  // The strings own the text whose pointers the index getters hand out, so items must stay
  // unchanged while a builder call reads from them. An unset field comes back as an empty string,
  // not as null.
  struct Item {
    std::u16string qname, uri, local, type, value;
  };
  std::vector<Item> items;

  XMLSize_t getLength() const override { return items.size(); }
  const XMLCh *getURI(const XMLSize_t i) const override { return at(i, &Item::uri); }
  const XMLCh *getLocalName(const XMLSize_t i) const override { return at(i, &Item::local); }
  const XMLCh *getQName(const XMLSize_t i) const override { return at(i, &Item::qname); }
  const XMLCh *getType(const XMLSize_t i) const override { return at(i, &Item::type); }
  const XMLCh *getValue(const XMLSize_t i) const override { return at(i, &Item::value); }
  // Lookups by name answer "not found" even when items is filled, so values can be reached by
  // index alone.
  int getIndex(const XMLCh *const, const XMLCh *const) const override { return -1; }
  int getIndex(const XMLCh *const) const override { return -1; }
  const XMLCh *getType(const XMLCh *const, const XMLCh *const) const override { return nullptr; }
  const XMLCh *getType(const XMLCh *const) const override { return nullptr; }
  const XMLCh *getValue(const XMLCh *const, const XMLCh *const) const override { return nullptr; }
  const XMLCh *getValue(const XMLCh *const) const override { return nullptr; }

private:
  // The member pointer picks the column, which lets five getters share one bounds check. An index
  // at or past the end gives null.
  const XMLCh *at(XMLSize_t i, std::u16string Item::*field) const {
    return i < items.size() ? (items[i].*field).c_str() : nullptr;
  }
};

// Children of a node as one line: kind letter and value or name.
std::u16string kids(const DOMNode *n) {
  std::u16string out;
  for (const DOMNode *c = n->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
    switch (c->getNodeType()) {
    case DOMNode::TEXT_NODE:
      out += u"T(" + str(c->getNodeValue()) + u")";
      break;
    case DOMNode::CDATA_SECTION_NODE:
      out += u"C(" + str(c->getNodeValue()) + u")";
      break;
    // Only references are descended into, so an expansion shows up in the line as R(ent:T(x)<in>),
    // while an element contributes its name without its content.
    case DOMNode::ENTITY_REFERENCE_NODE:
      out += u"R(" + str(c->getNodeName()) + u":" + kids(c) + u")";
      break;
    default:
      out += u"<" + str(c->getNodeName()) + u">";
    }
  }
  return out;
}

// A test calls start(), sends events through text(), open(), close() or the builder itself, and
// then calls finish(). The fixture keeps the finished document and releases it in TearDown(), so
// tests must not release doc themselves.
class DomTreeBuilder : public ::testing::Test {
protected:
  void start(BuilderImpl::Options options = {}) {
    // The options and the document URI have to be given before the first event; the URI is what
    // getDocumentURI() later reports.
    builder.begin(options, u"file:///test.xml");
    builder.startDocument();
  }
  DOMDocument *finish() {
    builder.endDocument();
    // Storing the result hands it to TearDown(). A second finish() in one test would overwrite the
    // pointer and lose the earlier document.
    doc = builder.finish();
    return doc;
  }
  void text(const std::u16string &t) { builder.characters(t.data(), t.size()); }
  // The name serves as both local and qualified name with an empty URI. Tests that need a prefix,
  // a namespace or attributes call builder.startElement() directly.
  void open(const XMLCh *name) { builder.startElement(u"", name, name, none); }
  void close(const XMLCh *name) { builder.endElement(u"", name, name); }
  // This also runs when an ASSERT ends a test early, and doc is still null if the test never got
  // as far as finish().
  void TearDown() override {
    if (doc != nullptr) {
      doc->release();
    }
  }

  BuilderImpl builder{XMLPlatformUtils::fgMemoryManager};
  TestAttributes none;
  DOMDocument *doc = nullptr;
};

TEST_F(DomTreeBuilder, EntityReferenceNodesHoldTheirExpansionReadOnly) {
  BuilderImpl::Options options;
  options.createEntityReferenceNodes = true;
  start(options);
  open(u"r");
  text(u"a");
  builder.startEntity(u"ent");
  text(u"x");
  open(u"in");
  close(u"in");
  builder.startEntity(u"%pe"); // parameter entity boundaries never become nodes
  builder.endEntity(u"%pe");
  builder.endEntity(u"ent");
  text(u"b");
  close(u"r");
  finish();
  DOMElement *r = doc->getDocumentElement();
  // The boundaries split the text: "a" and "b" stay outside the reference, while "x" and <in>
  // become its children. The %pe pair leaves no trace between <in> and the end.
  EXPECT_EQ(kids(r), u"T(a)R(ent:T(x)<in>)T(b)");
  DOMNode *ref = r->getFirstChild()->getNextSibling();
  EXPECT_EQ(str(ref->getTextContent()), u"x");
  // The expansion is read-only; the reference itself may be removed.
  try {
    ref->appendChild(doc->createElement(u"no"));
    ADD_FAILURE() << "appending under an entity reference must fail";
  } catch (const DOMException &e) {
    EXPECT_EQ(e.code, DOMException::NO_MODIFICATION_ALLOWED_ERR);
  }
  try {
    // The lock reaches below the reference itself: the text node one level down refuses edits too.
    static_cast<DOMText *>(ref->getFirstChild())->appendData(u"no");
    ADD_FAILURE() << "changing text inside an entity reference must fail";
  } catch (const DOMException &e) {
    EXPECT_EQ(e.code, DOMException::NO_MODIFICATION_ALLOWED_ERR);
  }
  // Removal changes the child list of r, which is not read-only. The neighbours stay two text
  // nodes, since removing a node does not join them.
  r->removeChild(ref);
  EXPECT_EQ(kids(r), u"T(a)T(b)");
}

TEST_F(DomTreeBuilder, EntityBoundariesAreIgnoredByDefault) {
  start();
  open(u"r");
  text(u"a");
  builder.startEntity(u"ent");
  text(u"x");
  builder.endEntity(u"ent");
  text(u"b");
  close(u"r");
  finish();
  // With default options the three character events run together into one node, as if the
  // boundaries had not been sent.
  EXPECT_EQ(kids(doc->getDocumentElement()), u"T(axb)");
}

TEST_F(DomTreeBuilder, TextRulesOfTheDataModel) {
  BuilderImpl::Options options;
  options.includeIgnorableWhitespace = true;
  start(options);
  text(u"\n"); // before the document element: not a node
  open(u"r");
  // Two whitespace events in a row join into one node of three units, two spaces and a newline.
  // The ordinary text after them starts a new node, because the whitespace flag belongs to a whole
  // node.
  builder.ignorableWhitespace(u"  ", 2);
  builder.ignorableWhitespace(u"\n", 1);
  text(u"t1");
  text(u"t2");
  builder.startCDATA();
  text(u"c1");
  text(u"c2");
  builder.endCDATA();
  // A section without characters still becomes a node, seen below as C(), and it keeps t3 from
  // touching the section before it.
  builder.startCDATA();
  builder.endCDATA();
  text(u"t3");
  close(u"r");
  text(u"\n");
  finish();
  DOMElement *r = doc->getDocumentElement();
  // The newlines sent before and after the root are both dropped, leaving the element as the
  // document's one child.
  EXPECT_EQ(kids(doc), u"<r>");
  EXPECT_EQ(kids(r), u"T(  \n)T(t1t2)C(c1c2)C()T(t3)");
  EXPECT_TRUE(static_cast<DOMText *>(r->getFirstChild())->isIgnorableWhitespace());
  EXPECT_FALSE(
      static_cast<DOMText *>(r->getFirstChild()->getNextSibling())->isIgnorableWhitespace());
  EXPECT_EQ(str(doc->getDocumentURI()), u"file:///test.xml");
}

TEST_F(DomTreeBuilder, AttributesKeepTypeAndNamespace) {
  start();
  TestAttributes attrs;
  // The namespace declaration is an attribute like the others and counts towards the three
  // expected below.
  attrs.items = {{u"xmlns:p", u"http://www.w3.org/2000/xmlns/", u"p", u"CDATA", u"urn:p"},
                 {u"p:key", u"urn:p", u"key", u"ID", u"k1"},
                 {u"plain", u"", u"plain", u"CDATA", u"v"}};
  builder.startElement(u"urn:p", u"r", u"p:r", attrs);
  close(u"p:r");
  finish();
  DOMElement *r = doc->getDocumentElement();
  EXPECT_EQ(str(r->getNamespaceURI()), u"urn:p");
  EXPECT_EQ(r->getAttributes()->getLength(), 3u);
  DOMAttr *key = r->getAttributeNodeNS(u"urn:p", u"key");
  ASSERT_NE(key, nullptr);
  // The type string "ID" from the event sets this mark, and the mark is what lets getElementById()
  // find k1.
  EXPECT_TRUE(key->isId());
  // The reader's empty URI must turn into a null namespace, the DOM's form of "no namespace".
  EXPECT_EQ(r->getAttributeNodeNS(nullptr, u"plain")->getNamespaceURI(), nullptr);
  EXPECT_EQ(doc->getElementById(u"k1"), r);
}

TEST_F(DomTreeBuilder, DeclarationsFromBothHandlers) {
  start();
  builder.startDTD(u"r", nullptr, u"r.dtd");
  builder.comment(u"internal", 8);
  // Some readers report an unparsed entity to both declaration handlers: it is
  // still one declaration.
  builder.externalEntityDecl(u"pic", nullptr, u"pic.gif");
  builder.unparsedEntityDecl(u"pic", nullptr, u"file:///dir/pic.gif", u"gif");
  // The leading % marks a parameter entity: it is written to the internal subset text but gets no
  // entry in the entities map.
  builder.internalEntityDecl(u"%pe", u"p");
  builder.internalEntityDecl(u"txt", u"say \"hi\" 100%");
  builder.attributeDecl(u"r", u"a", u"CDATA", nullptr, u"x<y\"z");
  // From here to the matching endEntity() the declarations belong to the external subset. They
  // still fill the entity and notation maps but stay out of the internal subset text.
  builder.startEntity(u"[dtd]");
  builder.comment(u"external", 8);
  builder.elementDecl(u"r", u"ANY");
  builder.externalEntityDecl(u"pic", nullptr, u"later.gif"); // not binding
  builder.externalEntityDecl(u"ext", u"-//P", u"ext.xml");
  builder.unparsedEntityDecl(u"txt", nullptr, u"other", u"gif"); // redeclared: first wins
  builder.notationDecl(u"gif", u"image/gif", nullptr);
  builder.endEntity(u"[dtd]");
  builder.endDTD();
  open(u"r");
  close(u"r");
  finish();
  DOMDocumentType *dt = doc->getDoctype();
  ASSERT_NE(dt, nullptr);
  // The first <r> is the document type node, printed by its name through the default branch of
  // kids(); the second is the element.
  EXPECT_EQ(kids(doc), u"<r><r>") << "the DTD's comments are not document children";
  const DOMNamedNodeMap *entities = dt->getEntities();
  // The three are pic, txt and ext. Repeated declarations add nothing, and %pe is not counted.
  ASSERT_EQ(entities->getLength(), 3u);
  auto *pic = static_cast<DOMEntity *>(entities->getNamedItem(u"pic"));
  EXPECT_EQ(str(pic->getNotationName()), u"gif");
  // The unparsed report supplied both the notation and this full system identifier, replacing the
  // relative pic.gif of the first report. The later.gif declaration changed neither.
  EXPECT_EQ(str(pic->getSystemId()), u"file:///dir/pic.gif");
  auto *txt = static_cast<DOMEntity *>(entities->getNamedItem(u"txt"));
  EXPECT_EQ(txt->getNotationName(), nullptr);
  auto *ext = static_cast<DOMEntity *>(entities->getNamedItem(u"ext"));
  EXPECT_EQ(str(ext->getPublicId()), u"-//P");
  EXPECT_EQ(dt->getNotations()->getLength(), 1u);
  // Values are escaped so that they can be quoted again: a quote becomes &#34;, a percent sign in
  // an entity value &#37;, and < in an attribute default &lt;. The pic declaration appears once,
  // in its first position but with the later data.
  EXPECT_EQ(str(dt->getInternalSubset()),
            u"<!--internal-->\n"
            u"<!ENTITY pic SYSTEM \"file:///dir/pic.gif\" NDATA gif>\n"
            u"<!ENTITY % pe \"p\">\n"
            u"<!ENTITY txt \"say &#34;hi&#34; 100&#37;\">\n"
            u"<!ATTLIST r a CDATA \"x&lt;y&#34;z\">");
}

TEST_F(DomTreeBuilder, AbandonedDocumentIsReleased) {
  start();
  open(u"r");
  text(u"unfinished");
  builder.abandon();
  // This calls the builder directly, not the fixture's finish(), so doc stays null and the next
  // round can fill it.
  EXPECT_EQ(builder.finish(), nullptr);
  // Reusable after abandoning.
  start();
  open(u"again");
  close(u"again");
  finish();
  EXPECT_EQ(str(doc->getDocumentElement()->getNodeName()), u"again");
}

} // namespace
