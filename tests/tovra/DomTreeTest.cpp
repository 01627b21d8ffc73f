// The DOM built by hand: factory methods, tree changes, their exceptions, copies,
// live lists and the memory a document takes from its manager.
#include "tests/support/CountingMemoryManager.hpp"
#include "tovra/dom/DOMAttr.hpp"
#include "tovra/dom/DOMCDATASection.hpp"
#include "tovra/dom/DOMComment.hpp"
#include "tovra/dom/DOMDocument.hpp"
#include "tovra/dom/DOMDocumentFragment.hpp"
#include "tovra/dom/DOMDocumentType.hpp"
#include "tovra/dom/DOMElement.hpp"
#include "tovra/dom/DOMEntity.hpp"
#include "tovra/dom/DOMEntityReference.hpp"
#include "tovra/dom/DOMException.hpp"
#include "tovra/dom/DOMImplementation.hpp"
#include "tovra/dom/DOMNamedNodeMap.hpp"
#include "tovra/dom/DOMNodeList.hpp"
#include "tovra/dom/DOMNotation.hpp"
#include "tovra/dom/DOMProcessingInstruction.hpp"
#include "tovra/dom/DOMText.hpp"
#include "tovra/util/OutOfMemoryException.hpp"
#include "tovra/util/PlatformUtils.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>

using namespace tovra;

namespace {

// Namespaces in XML reserves these two names for the xmlns and xml prefixes. The tests use them in
// permitted pairings and, for the first, in refused ones as well.
const XMLCh kXMLNS[] = u"http://www.w3.org/2000/xmlns/";
const XMLCh kXML[] = u"http://www.w3.org/XML/1998/namespace";

// Null turns into the text <null>, so expected values can spell out "no value" and keep it apart
// from an empty string.
std::u16string str(const XMLCh *s) { return s == nullptr ? u"<null>" : std::u16string(s); }

// For failure messages only: code units below 0x80 as they are, others as '?'.
std::string narrow(const XMLCh *s) {
  // The replacement works per code unit, so a character stored as a surrogate pair shows as two
  // question marks.
  std::string out;
  for (const XMLCh c : str(s)) {
    out += c < 0x80 ? static_cast<char>(c) : '?';
  }
  return out;
}

// A document is given back with release(), not delete. With this deleter the release also happens
// when an ASSERT leaves the test early or an exception unwinds it.
struct DocDeleter {
  void operator()(DOMDocument *d) const { d->release(); }
};
using DocPtr = std::unique_ptr<DOMDocument, DocDeleter>;

// A manager passed in must outlive the returned pointer, since release() hands the blocks back to
// it. Tests therefore declare the manager before the document.
DocPtr newDoc(MemoryManager *mm = XMLPlatformUtils::fgMemoryManager) {
  return DocPtr(DOMImplementation::getImplementation()->createDocument(mm));
}

// Counts what goes through it and remembers live blocks, so a test can see that a
// document allocates only through its manager and gives everything back.
using CountingManager = kestro::test::CountingMemoryManager;

// A compact text form of a subtree: kind, name, namespace, value; attributes in [].
std::u16string dump(const DOMNode *n) {
  // For example, a shallow copy of the root in CloneAndImport gives <p:r{urn:r} id=R></>. The
  // function calls itself once per level, so it suits small trees and is not used on the very deep
  // one.
  std::u16string out;
  switch (n->getNodeType()) {
  case DOMNode::ELEMENT_NODE: {
    out += u"<" + str(n->getNodeName());
    if (n->getNamespaceURI() != nullptr) {
      out += u"{" + str(n->getNamespaceURI()) + u"}";
    }
    const DOMNamedNodeMap *attrs = n->getAttributes();
    // Attributes are written in the order the map returns them, so two dumps match only if that
    // order matches as well.
    for (XMLSize_t i = 0; i < attrs->getLength(); ++i) {
      out += u" " + str(attrs->item(i)->getNodeName()) + u"=" + str(attrs->item(i)->getNodeValue());
    }
    out += u">";
    break;
  }
  case DOMNode::TEXT_NODE:
    out += u"'" + str(n->getNodeValue()) + u"'";
    break;
  case DOMNode::CDATA_SECTION_NODE:
    out += u"[" + str(n->getNodeValue()) + u"]";
    break;
  case DOMNode::COMMENT_NODE:
    out += u"#" + str(n->getNodeValue());
    break;
  case DOMNode::PROCESSING_INSTRUCTION_NODE:
    out += u"?" + str(n->getNodeName()) + u" " + str(n->getNodeValue());
    break;
  default:
    out += str(n->getNodeName());
  }
  for (const DOMNode *c = n->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
    out += dump(c);
  }
  // The closing mark makes the shape visible. Without it, a sibling <b> after <a> and a <b> inside
  // <a> would print the same.
  if (n->getNodeType() == DOMNode::ELEMENT_NODE) {
    out += u"</>";
  }
  return out;
}

// Zero means that no DOMException was thrown; the DOM's own codes start at 1, so the two cannot be
// confused. Exceptions of other types pass through and fail the test.
short codeOf(const std::function<void()> &f) {
  try {
    f();
  } catch (const DOMException &e) {
    return e.code;
  }
  return 0;
}

TEST(DomTree, CreateDocumentWithTypeAndNamespacedRoot) {
  DOMImplementation *impl = DOMImplementation::getImplementation();
  DOMDocumentType *dt = impl->createDocumentType(u"p:root", u"-//X//EN", u"root.dtd");
  // A type made by the implementation has no owner until createDocument() takes it in. From then
  // on it belongs to that document and goes away with it, so the test does not release it.
  EXPECT_EQ(dt->getOwnerDocument(), nullptr);
  DocPtr doc(impl->createDocument(u"urn:a", u"p:root", dt));
  EXPECT_EQ(doc->getDoctype(), dt);
  EXPECT_EQ(dt->getOwnerDocument(), doc.get());
  EXPECT_EQ(str(dt->getPublicId()), u"-//X//EN");
  EXPECT_EQ(str(dt->getSystemId()), u"root.dtd");
  DOMElement *root = doc->getDocumentElement();
  ASSERT_NE(root, nullptr);
  // The type has to come before the root element in the child list, as in a written document.
  EXPECT_EQ(doc->getFirstChild(), dt);
  EXPECT_EQ(dt->getNextSibling(), root);
  EXPECT_EQ(str(root->getNodeName()), u"p:root");
  EXPECT_EQ(str(root->getLocalName()), u"root");
  EXPECT_EQ(str(root->getPrefix()), u"p");
  EXPECT_EQ(str(root->getNamespaceURI()), u"urn:a");
  EXPECT_EQ(root->getOwnerDocument(), doc.get());
  EXPECT_EQ(doc->getOwnerDocument(), nullptr);
  EXPECT_EQ(root->getParentNode(), doc.get());
  // A document type cannot join a second document.
  EXPECT_EQ(codeOf([&] { impl->createDocument(nullptr, u"x", dt)->release(); }),
            DOMException::WRONG_DOCUMENT_ERR);
}

TEST(DomTree, NamesOfEachKind) {
  // Most of these nodes are never put into a tree. The document owns them from creation, so
  // nothing here has to be released one by one.
  DocPtr doc = newDoc();
  struct Case {
    DOMNode *node;
    DOMNode::NodeType type;
    // The value column holds the output of str(): "<null>" means that the kind has no value, while
    // the new attribute has an empty one.
    std::u16string name, value;
  } cases[] = {
      {doc->createElement(u"e"), DOMNode::ELEMENT_NODE, u"e", u"<null>"},
      {doc->createAttribute(u"a"), DOMNode::ATTRIBUTE_NODE, u"a", u""},
      {doc->createTextNode(u"t"), DOMNode::TEXT_NODE, u"#text", u"t"},
      {doc->createCDATASection(u"c"), DOMNode::CDATA_SECTION_NODE, u"#cdata-section", u"c"},
      {doc->createEntityReference(u"ent"), DOMNode::ENTITY_REFERENCE_NODE, u"ent", u"<null>"},
      {doc->createEntity(u"ent"), DOMNode::ENTITY_NODE, u"ent", u"<null>"},
      {doc->createProcessingInstruction(u"pi", u"d"), DOMNode::PROCESSING_INSTRUCTION_NODE, u"pi",
       u"d"},
      {doc->createComment(u"x"), DOMNode::COMMENT_NODE, u"#comment", u"x"},
      {doc.get(), DOMNode::DOCUMENT_NODE, u"#document", u"<null>"},
      {doc->createDocumentType(u"d"), DOMNode::DOCUMENT_TYPE_NODE, u"d", u"<null>"},
      {doc->createDocumentFragment(), DOMNode::DOCUMENT_FRAGMENT_NODE, u"#document-fragment",
       u"<null>"},
      {doc->createNotation(u"n"), DOMNode::NOTATION_NODE, u"n", u"<null>"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.node->getNodeType(), c.type);
    EXPECT_EQ(str(c.node->getNodeName()), c.name);
    EXPECT_EQ(str(c.node->getNodeValue()), c.value) << narrow(c.node->getNodeName());
    EXPECT_EQ(c.node->getLocalName(), nullptr) << "level-1 factories give no local name";
    // Elements are the one kind with an attribute map, and they have it even when it is empty; the
    // other kinds return null.
    EXPECT_EQ(c.node->getAttributes() != nullptr, c.type == DOMNode::ELEMENT_NODE);
  }
}

// The calls work on one small tree: root holds child, child holds the text "abc" and the attribute
// u. Beside it stand loose, which has the right owner but no parent, and stranger, which belongs
// to the other document.
TEST(DomTree, ExceptionCodesOfBadCalls) {
  DocPtr doc = newDoc();
  DocPtr other = newDoc();
  DOMElement *root = doc->createElement(u"root");
  doc->appendChild(root);
  DOMElement *child = doc->createElement(u"child");
  root->appendChild(child);
  DOMText *text = doc->createTextNode(u"abc");
  child->appendChild(text);
  DOMElement *stranger = other->createElement(u"s");
  DOMElement *loose = doc->createElement(u"loose");
  DOMAttr *used = doc->createAttribute(u"u");
  child->setAttributeNode(used);

  // The lambdas capture by reference and run later, in table order, against the same tree. That
  // works because each call is expected to be refused, so no row depends on the one before it.
  struct Case {
    const char *what;
    std::function<void()> call;
    short code;
  } cases[] = {
      {"append a node to itself", [&] { child->appendChild(child); },
       DOMException::HIERARCHY_REQUEST_ERR},
      {"append an ancestor", [&] { child->appendChild(root); },
       DOMException::HIERARCHY_REQUEST_ERR},
      {"append under a text node", [&] { text->appendChild(loose); },
       DOMException::HIERARCHY_REQUEST_ERR},
      {"second document element", [&] { doc->appendChild(loose); },
       DOMException::HIERARCHY_REQUEST_ERR},
      {"text as a document child", [&] { doc->appendChild(doc->createTextNode(u" ")); },
       DOMException::HIERARCHY_REQUEST_ERR},
      {"attribute as a child", [&] { root->appendChild(doc->createAttribute(u"a")); },
       DOMException::HIERARCHY_REQUEST_ERR},
      {"document as a child", [&] { root->appendChild(other.get()); },
       DOMException::HIERARCHY_REQUEST_ERR},
      {"node of another document", [&] { root->appendChild(stranger); },
       DOMException::WRONG_DOCUMENT_ERR},
      {"attribute of another document",
       [&] { root->setAttributeNode(other->createAttribute(u"x")); },
       DOMException::WRONG_DOCUMENT_ERR},
      {"element name starting with a digit", [&] { doc->createElement(u"1a"); },
       DOMException::INVALID_CHARACTER_ERR},
      {"empty element name", [&] { doc->createElement(u""); }, DOMException::INVALID_CHARACTER_ERR},
      {"null element name", [&] { doc->createElement(nullptr); },
       DOMException::INVALID_CHARACTER_ERR},
      {"space in a name", [&] { doc->createAttribute(u"a b"); },
       DOMException::INVALID_CHARACTER_ERR},
      {"bad target", [&] { doc->createProcessingInstruction(u"x y", u""); },
       DOMException::INVALID_CHARACTER_ERR},
      {"lone surrogate in a name", [&] { doc->createElement(u"a\xD800"); },
       DOMException::INVALID_CHARACTER_ERR},
      {"setAttribute with a bad name", [&] { root->setAttribute(u"<", u"v"); },
       DOMException::INVALID_CHARACTER_ERR},
      {"remove a node that is not a child", [&] { root->removeChild(text); },
       DOMException::NOT_FOUND_ERR},
      {"insert before a node that is not a child", [&] { root->insertBefore(loose, text); },
       DOMException::NOT_FOUND_ERR},
      {"replace a node that is not a child", [&] { root->replaceChild(loose, text); },
       DOMException::NOT_FOUND_ERR},
      {"remove an attribute of another element", [&] { root->removeAttributeNode(used); },
       DOMException::NOT_FOUND_ERR},
      {"remove a missing named item", [&] { root->getAttributes()->removeNamedItem(u"none"); },
       DOMException::NOT_FOUND_ERR},
      {"ID mark on a missing attribute", [&] { root->setIdAttribute(u"none", true); },
       DOMException::NOT_FOUND_ERR},
      {"prefix without namespace", [&] { doc->createElementNS(nullptr, u"p:a"); },
       DOMException::NAMESPACE_ERR},
      {"prefix with empty namespace", [&] { doc->createElementNS(u"", u"p:a"); },
       DOMException::NAMESPACE_ERR},
      {"xml prefix, other namespace", [&] { doc->createElementNS(u"urn:x", u"xml:a"); },
       DOMException::NAMESPACE_ERR},
      {"xmlns attribute, other namespace", [&] { doc->createAttributeNS(u"urn:x", u"xmlns"); },
       DOMException::NAMESPACE_ERR},
      {"xmlns namespace on an ordinary name", [&] { doc->createAttributeNS(kXMLNS, u"a"); },
       DOMException::NAMESPACE_ERR},
      {"xmlns prefix on an element", [&] { doc->createElementNS(kXMLNS, u"xmlns:a"); },
       DOMException::NAMESPACE_ERR},
      {"two colons", [&] { doc->createElementNS(u"urn:x", u"a:b:c"); },
       DOMException::NAMESPACE_ERR},
      {"empty local part", [&] { doc->createElementNS(u"urn:x", u"a:"); },
       DOMException::NAMESPACE_ERR},
      {"attribute in use elsewhere", [&] { root->setAttributeNode(used); },
       DOMException::INUSE_ATTRIBUTE_ERR},
      {"offset past the end", [&] { text->substringData(4, 1); }, DOMException::INDEX_SIZE_ERR},
      {"insert past the end", [&] { text->insertData(4, u"x"); }, DOMException::INDEX_SIZE_ERR},
      {"split past the end", [&] { text->splitText(9); }, DOMException::INDEX_SIZE_ERR},
      {"import a document", [&] { doc->importNode(other.get(), true); },
       DOMException::NOT_SUPPORTED_ERR},
      {"entities are read-only",
       [&] {
         // The type is never attached to the document. The refusal comes from the entities map,
         // which cannot be changed through the map interface.
         DOMDocumentType *dt = doc->createDocumentType(u"root");
         dt->getEntities()->setNamedItem(doc->createEntity(u"e"));
       },
       DOMException::NO_MODIFICATION_ALLOWED_ERR},
      {"release a node still in the tree", [&] { child->release(); },
       DOMException::INVALID_ACCESS_ERR},
  };
  // The snapshot covers attached nodes. Rows that create a node before being refused leave it
  // unattached, so it does not show in the second dump.
  const std::u16string before = dump(doc.get());
  for (const Case &c : cases) {
    EXPECT_EQ(codeOf(c.call), c.code) << c.what;
  }
  EXPECT_EQ(dump(doc.get()), before) << "a refused change must leave the tree as it was";
  // Allowed namespace forms.
  EXPECT_EQ(codeOf([&] { doc->createAttributeNS(kXMLNS, u"xmlns"); }), 0);
  // The same namespace that was refused for the name "a" is accepted for xmlns itself and for
  // names with the xmlns prefix.
  EXPECT_EQ(codeOf([&] { doc->createAttributeNS(kXMLNS, u"xmlns:p"); }), 0);
  EXPECT_EQ(codeOf([&] { doc->createAttributeNS(kXML, u"xml:lang"); }), 0);
  EXPECT_EQ(codeOf([&] { doc->createElement(u"a:b:c"); }), 0) << "level-1 names may have colons";
  // Letters outside ASCII are legal in XML names, so a check limited to ASCII would wrongly refuse
  // this one.
  EXPECT_EQ(codeOf([&] { doc->createElement(u"\u00e9l\u00e8ve"); }), 0);
}

TEST(DomTree, ExceptionCarriesMessage) {
  DOMException e(DOMException::NOT_FOUND_ERR);
  // The DOM standard fixes the number 8 for NOT_FOUND_ERR, so it must not change when the
  // enumeration is edited.
  EXPECT_EQ(e.getCode(), 8);
  // The message is offered in two forms, as XMLCh text and as the char string that std::exception
  // users expect from what().
  EXPECT_FALSE(str(e.getMessage()).empty());
  EXPECT_NE(std::string(e.what()).find("does not exist"), std::string::npos);
}

TEST(DomTree, InsertMoveReplaceAndFragments) {
  DocPtr doc = newDoc();
  DOMElement *root = doc->createElement(u"r");
  doc->appendChild(root);
  DOMElement *a = doc->createElement(u"a");
  DOMElement *b = doc->createElement(u"b");
  DOMElement *c = doc->createElement(u"c");
  root->appendChild(a);
  root->appendChild(c);
  // At this point r holds a and c, so b lands between them.
  root->insertBefore(b, c);
  EXPECT_EQ(dump(root), u"<r><a></><b></><c></></>");
  root->insertBefore(c, a); // moves
  EXPECT_EQ(dump(root), u"<r><c></><a></><b></></>");
  root->insertBefore(a, a); // before itself: nothing changes
  EXPECT_EQ(dump(root), u"<r><c></><a></><b></></>");
  // Replace a node by its own next sibling.
  EXPECT_EQ(root->replaceChild(b, a), a);
  EXPECT_EQ(dump(root), u"<r><c></><b></></>");
  // A replaced node must come out with its parent and sibling links cleared; a stale link would
  // lead from the detached node back into the tree.
  EXPECT_EQ(a->getParentNode(), nullptr);
  EXPECT_EQ(a->getNextSibling(), nullptr);
  // Appending takes c out of r first. Since a is already detached, c leaves the document tree with
  // it.
  a->appendChild(c); // moving into a detached subtree
  EXPECT_EQ(dump(root), u"<r><b></></>");
  // With c gone, b has to become the first child with no previous sibling, so both directions of
  // the links are checked.
  EXPECT_EQ(root->getFirstChild(), b);
  EXPECT_EQ(b->getPreviousSibling(), nullptr);

  DOMDocumentFragment *frag = doc->createDocumentFragment();
  frag->appendChild(doc->createTextNode(u"1"));
  frag->appendChild(doc->createElement(u"x"));
  frag->appendChild(doc->createComment(u"2"));
  // The fragment itself is not inserted. Its three children move in front of b in their order,
  // which leaves the fragment empty.
  root->insertBefore(frag, b);
  EXPECT_EQ(dump(root), u"<r>'1'<x></>#2<b></></>");
  EXPECT_FALSE(frag->hasChildNodes());
  EXPECT_EQ(root->removeChild(b), b);
  EXPECT_EQ(root->getLastChild()->getNodeType(), DOMNode::COMMENT_NODE);

  // A fragment holding two elements cannot become document content.
  DocPtr empty = newDoc();
  DOMDocumentFragment *two = empty->createDocumentFragment();
  two->appendChild(empty->createElement(u"e1"));
  two->appendChild(empty->createElement(u"e2"));
  EXPECT_EQ(codeOf([&] { empty->appendChild(two); }), DOMException::HIERARCHY_REQUEST_ERR);
  // The refusal covers the whole fragment: e1 on its own would have been acceptable, yet it must
  // not have been moved in before e2 was found to be one too many.
  EXPECT_EQ(empty->getFirstChild(), nullptr);
  // Replacing the document element is allowed.
  DOMElement *first = empty->createElement(u"first");
  empty->appendChild(first);
  // The check has to take into account that first is leaving. Testing the insertion by itself
  // would see two document elements and refuse.
  EXPECT_EQ(empty->replaceChild(empty->createElement(u"second"), first), first);
  EXPECT_EQ(str(empty->getDocumentElement()->getNodeName()), u"second");
}

TEST(DomTree, AttributesByNameAndNamespace) {
  DocPtr doc = newDoc();
  DOMElement *e = doc->createElementNS(u"urn:e", u"e");
  doc->appendChild(e);
  e->setAttribute(u"plain", u"1");
  e->setAttributeNS(u"urn:a", u"p:x", u"2");
  e->setAttributeNS(kXMLNS, u"xmlns:p", u"urn:a");
  // The xmlns:p declaration is stored as an ordinary attribute, which gives three together with
  // plain and p:x.
  EXPECT_EQ(e->getAttributes()->getLength(), 3u);
  EXPECT_EQ(str(e->getAttribute(u"plain")), u"1");
  // For a missing attribute the DOM returns an empty string, not null, so hasAttribute() is needed
  // to tell it from an empty value.
  EXPECT_EQ(str(e->getAttribute(u"missing")), u"");
  EXPECT_EQ(str(e->getAttributeNS(u"urn:a", u"x")), u"2");
  // Same namespace and local name under another prefix: one attribute, new name.
  e->setAttributeNS(u"urn:a", u"q:x", u"3");
  EXPECT_EQ(e->getAttributes()->getLength(), 3u);
  DOMAttr *x = e->getAttributeNodeNS(u"urn:a", u"x");
  EXPECT_EQ(str(x->getName()), u"q:x");
  EXPECT_EQ(str(x->getPrefix()), u"q");
  EXPECT_EQ(str(x->getValue()), u"3");
  // An attribute is attached through its owner element and is not a child, which is why it has no
  // parent node.
  EXPECT_EQ(x->getOwnerElement(), e);
  EXPECT_EQ(x->getParentNode(), nullptr);
  EXPECT_TRUE(x->getSpecified());
  // setAttributeNode returns the attribute it replaced.
  DOMAttr *replacement = doc->createAttribute(u"plain");
  replacement->setValue(u"9");
  DOMAttr *old = e->setAttributeNode(replacement);
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(str(old->getValue()), u"1");
  // The replaced attribute must lose its owner. Otherwise setAttributeNode() on f below would
  // refuse it as being in use.
  EXPECT_EQ(old->getOwnerElement(), nullptr);
  EXPECT_EQ(str(e->getAttribute(u"plain")), u"9");
  // A freed attribute may go to another element.
  DOMElement *f = doc->createElement(u"f");
  // The null result says that f had no attribute called plain to replace.
  EXPECT_EQ(f->setAttributeNode(old), nullptr);
  EXPECT_EQ(old->getOwnerElement(), f);
  e->removeAttribute(u"plain");
  e->removeAttribute(u"plain"); // absent: no error
  EXPECT_FALSE(e->hasAttribute(u"plain"));
  e->removeAttributeNS(u"urn:a", u"x");
  EXPECT_EQ(e->getAttributes()->getLength(), 1u);
  EXPECT_EQ(str(e->getAttributes()->item(0)->getNodeName()), u"xmlns:p");
  EXPECT_EQ(e->getAttributes()->item(1), nullptr);
  // The prefix is resolved from the xmlns:p attribute, the one still left. The removed p:x and q:x
  // play no part.
  EXPECT_EQ(str(e->lookupNamespaceURI(u"p")), u"urn:a");
  // No default namespace declaration was set. The answer comes from the element itself, whose name
  // has no prefix and whose namespace is urn:e.
  EXPECT_EQ(str(e->lookupNamespaceURI(nullptr)), u"urn:e");
  EXPECT_EQ(str(e->lookupPrefix(u"urn:a")), u"p");
  EXPECT_EQ(e->lookupPrefix(u"urn:none"), nullptr);
  EXPECT_TRUE(e->isDefaultNamespace(u"urn:e"));
}

TEST(DomTree, PrefixChanges) {
  DocPtr doc = newDoc();
  DOMElement *e = doc->createElementNS(u"urn:e", u"a:e");
  // Changing the prefix rewrites the qualified name from a:e to b:e, while the local name and the
  // namespace stay.
  e->setPrefix(u"b");
  EXPECT_EQ(str(e->getNodeName()), u"b:e");
  EXPECT_EQ(str(e->getLocalName()), u"e");
  // A null prefix drops the colon as well, leaving the local name as the node name.
  e->setPrefix(nullptr);
  EXPECT_EQ(str(e->getNodeName()), u"e");
  EXPECT_EQ(e->getPrefix(), nullptr);
  // The xml prefix is tied to its own namespace and this element is in urn:e. In the next line "1"
  // fails earlier, as a name that cannot start with a digit.
  EXPECT_EQ(codeOf([&] { e->setPrefix(u"xml"); }), DOMException::NAMESPACE_ERR);
  EXPECT_EQ(codeOf([&] { e->setPrefix(u"1"); }), DOMException::INVALID_CHARACTER_ERR);
  DOMElement *level1 = doc->createElement(u"plain");
  level1->setPrefix(u"p"); // no effect on nodes made without namespaces
  EXPECT_EQ(str(level1->getNodeName()), u"plain");
}

TEST(DomTree, CharacterDataEditing) {
  DocPtr doc = newDoc();
  DOMElement *p = doc->createElement(u"p");
  DOMText *t = doc->createTextNode(u"hello");
  p->appendChild(t);
  t->appendData(u" world");
  EXPECT_EQ(str(t->getData()), u"hello world");
  // The argument points into the node's own storage. An append that moved or overwrote that
  // storage before copying from it would read the wrong text.
  t->appendData(t->getData()); // appending its own text
  EXPECT_EQ(str(t->getData()), u"hello worldhello world");
  t->setData(u"abcdef");
  t->insertData(3, u"XY");
  EXPECT_EQ(str(t->getData()), u"abcXYdef");
  // "abcXYdef" loses the five units from offset 3 on. A count beyond the end is shortened, whereas
  // an offset beyond the end is an error.
  t->deleteData(3, 100); // count past the end cuts at the end
  EXPECT_EQ(str(t->getData()), u"abc");
  // One unit at offset 1, the b, gives way to three, so "abc" becomes "a123c" with a length of 5.
  t->replaceData(1, 1, u"123");
  EXPECT_EQ(str(t->getData()), u"a123c");
  EXPECT_EQ(str(t->substringData(1, 3)), u"123");
  EXPECT_EQ(t->getLength(), 5u);
  // The split keeps the first two units in t and puts the rest into a new node right behind it,
  // under the same parent.
  DOMText *tail = t->splitText(2);
  EXPECT_EQ(str(t->getData()), u"a1");
  EXPECT_EQ(str(tail->getData()), u"23c");
  EXPECT_EQ(t->getNextSibling(), tail);
  // Asked of the second half, the whole text still includes the neighbour before it, so the search
  // runs backwards as well as forwards.
  EXPECT_EQ(str(tail->getWholeText()), u"a123c");
  // Growing piecewise keeps every earlier unit.
  std::u16string expected;
  DOMText *big = doc->createTextNode(u"");
  // Each round adds a single unit, which forces the storage to grow many times. The letters run
  // from a to z and start over, so a lost or displaced unit shows in the comparison.
  for (int i = 0; i < 2000; ++i) {
    const XMLCh piece[] = {static_cast<XMLCh>(u'a' + i % 26), 0};
    big->appendData(piece);
    expected += piece;
  }
  EXPECT_EQ(str(big->getData()), expected);
  DOMProcessingInstruction *pi = doc->createProcessingInstruction(u"t", u"d1");
  pi->setNodeValue(u"d2");
  EXPECT_EQ(str(pi->getData()), u"d2");
}

TEST(DomTree, TextContentAndNormalize) {
  DocPtr doc = newDoc();
  DOMElement *r = doc->createElement(u"r");
  doc->appendChild(r);
  r->appendChild(doc->createTextNode(u"a"));
  r->appendChild(doc->createTextNode(u""));
  r->appendChild(doc->createTextNode(u"b"));
  DOMElement *in = doc->createElement(u"in");
  r->appendChild(in);
  in->appendChild(doc->createTextNode(u"c"));
  in->appendChild(doc->createTextNode(u"d"));
  in->appendChild(doc->createComment(u"not text"));
  in->appendChild(doc->createTextNode(u""));
  r->appendChild(doc->createCDATASection(u"e"));
  r->appendChild(doc->createTextNode(u"f"));
  r->appendChild(doc->createProcessingInstruction(u"pi", u"no"));
  // Text is gathered from r, the nested element and the CDATA section in document order. The
  // comment and the processing instruction add nothing.
  EXPECT_EQ(str(r->getTextContent()), u"abcdef");
  // The DOM defines the text content of a document node as null, even though its root has text.
  EXPECT_EQ(doc->getTextContent(), nullptr);
  doc->normalize();
  // Normalizing drops empty text nodes and joins neighbours, so "a", "" and "b" become 'ab'. The
  // CDATA section stays as it is and also keeps 'f' apart.
  EXPECT_EQ(dump(r), u"<r>'ab'<in>'cd'#not text</>[e]'f'?pi no</>");
  EXPECT_EQ(str(r->getTextContent()), u"abcdef");
  // The two children left in this element, a text and a comment, are replaced by one text node.
  in->setTextContent(u"new");
  EXPECT_EQ(dump(in), u"<in>'new'</>");
  // An empty string removes the content and adds no empty text node in its place.
  in->setTextContent(u"");
  EXPECT_FALSE(in->hasChildNodes());
}

TEST(DomTree, CloneAndImport) {
  DocPtr doc = newDoc();
  DOMElement *r = doc->createElementNS(u"urn:r", u"p:r");
  doc->appendChild(r);
  r->setAttribute(u"id", u"R");
  r->setIdAttribute(u"id", true);
  DOMElement *kid = doc->createElement(u"kid");
  r->appendChild(kid);
  kid->appendChild(doc->createTextNode(u"text"));
  r->appendChild(doc->createComment(u"c"));

  // A shallow copy leaves out the children but takes the attributes, including their ID marks. It
  // starts without a parent.
  auto *shallow = static_cast<DOMElement *>(r->cloneNode(false));
  EXPECT_EQ(dump(shallow), u"<p:r{urn:r} id=R></>");
  EXPECT_EQ(shallow->getParentNode(), nullptr);
  EXPECT_TRUE(shallow->getAttributeNode(u"id")->isId());
  auto *deep = static_cast<DOMElement *>(r->cloneNode(true));
  EXPECT_EQ(dump(deep), dump(r));
  EXPECT_TRUE(deep->isEqualNode(r));
  EXPECT_FALSE(deep->isSameNode(r));
  // Changing the copy must not reach the original, which shows that the two do not share attribute
  // nodes.
  deep->setAttribute(u"id", u"changed");
  EXPECT_EQ(str(r->getAttribute(u"id")), u"R");
  EXPECT_FALSE(deep->isEqualNode(r));

  // The manager stands outside the inner block so that it is still there when target has been
  // released and the live blocks are counted.
  CountingManager mm;
  {
    DocPtr target = newDoc(&mm);
    // Importing makes a copy owned by the target and leaves r where it was. The copy has no
    // parent, so it still has to be appended.
    DOMNode *imported = target->importNode(r, true);
    EXPECT_EQ(imported->getOwnerDocument(), target.get());
    EXPECT_EQ(dump(imported), dump(r));
    EXPECT_EQ(str(imported->getLocalName()), u"r");
    target->appendChild(imported);
    // The ID mark came along with the imported element, and the lookup works once the element is
    // part of the target's tree.
    EXPECT_EQ(target->getElementById(u"R"), imported);
    DOMNode *attr = target->importNode(r->getAttributeNode(u"id"), false);
    EXPECT_EQ(static_cast<DOMAttr *>(attr)->getOwnerElement(), nullptr);
    // An attribute imported by itself arrives without an owner element and without its ID mark,
    // unlike one that comes with its element.
    EXPECT_FALSE(static_cast<DOMAttr *>(attr)->isId());
    EXPECT_EQ(codeOf([&] { target->importNode(doc->createDocumentType(u"x"), false); }),
              DOMException::NOT_SUPPORTED_ERR);

    auto *docCopy = static_cast<DOMDocument *>(doc->cloneNode(true));
    EXPECT_EQ(dump(docCopy), dump(doc.get()));
    EXPECT_NE(docCopy->getDocumentElement(), r);
    // The copy of a document is a document of its own, so it needs its own release().
    docCopy->release();
    // This guards the check below: if target had never used the manager, a live count of zero
    // would prove nothing.
    EXPECT_GT(mm.allocations(), 0);
  }
  EXPECT_TRUE(mm.live() == 0) << "release() must give every block back to the manager";
}

TEST(DomTree, ElementByIdFollowsChanges) {
  DocPtr doc = newDoc();
  DOMElement *r = doc->createElement(u"r");
  doc->appendChild(r);
  DOMElement *a = doc->createElement(u"a");
  DOMElement *b = doc->createElement(u"b");
  r->appendChild(a);
  r->appendChild(b);
  a->setAttribute(u"key", u"one");
  b->setAttribute(u"key", u"one");
  EXPECT_EQ(doc->getElementById(u"one"), nullptr) << "not an ID until marked";
  a->setIdAttribute(u"key", true);
  b->setIdAttribute(u"key", true);
  EXPECT_EQ(doc->getElementById(u"one"), a) << "the first in document order wins";
  a->setAttribute(u"key", u"two");
  // Setting a new value keeps the ID mark but moves a to the key "two". The lookup for "one" must
  // then fall through to b, which had been hidden behind a.
  EXPECT_EQ(doc->getElementById(u"one"), b);
  EXPECT_EQ(doc->getElementById(u"two"), a);
  r->removeChild(a);
  EXPECT_EQ(doc->getElementById(u"two"), nullptr) << "detached elements are not found";
  b->setIdAttribute(u"key", false);
  // The attribute is still there with the value "one"; taking away the mark alone is enough to
  // make the lookup fail.
  EXPECT_EQ(doc->getElementById(u"one"), nullptr);
  EXPECT_EQ(doc->getElementById(u""), nullptr);
  EXPECT_EQ(doc->getElementById(nullptr), nullptr);
}

TEST(DomTree, LiveListsSeeChanges) {
  DocPtr doc = newDoc();
  DOMElement *r = doc->createElement(u"r");
  doc->appendChild(r);
  DOMNodeList *kids = r->getChildNodes();
  EXPECT_EQ(kids->getLength(), 0u);
  EXPECT_EQ(kids->item(0), nullptr);
  DOMElement *made[10];
  // The indexes give a fixed pattern: odd ones are in urn:odd, and multiples of three are named y.
  // So 3 and 9 are y in urn:odd, 0 and 6 are y without a namespace, and the others are x.
  for (int i = 0; i < 10; ++i) {
    made[i] = doc->createElementNS(i % 2 ? u"urn:odd" : nullptr, i % 3 ? u"x" : u"y");
    r->appendChild(made[i]);
  }
  EXPECT_EQ(kids->getLength(), 10u);
  EXPECT_EQ(r->getChildNodes(), kids) << "one list object per parent";
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(kids->item(i), made[i]);
  }
  // Walking backwards after the forward pass asks for positions before the last one returned, so a
  // list that remembers its place must be able to go back.
  for (int i = 9; i >= 0; --i) {
    EXPECT_EQ(kids->item(i), made[i]);
  }
  EXPECT_EQ(kids->item(3), made[3]);
  EXPECT_EQ(kids->item(10), nullptr);
  EXPECT_EQ(kids->item(7), made[7]) << "running off the end does not spoil the next call";
  r->removeChild(made[0]);
  EXPECT_EQ(kids->getLength(), 9u);
  // The removal shifts the indexes by one. A position or length remembered from before would
  // return the wrong element here.
  EXPECT_EQ(kids->item(0), made[1]);

  DOMNodeList *ys = doc->getElementsByTagName(u"y");
  DOMNodeList *all = doc->getElementsByTagName(u"*");
  DOMNodeList *oddX = doc->getElementsByTagNameNS(u"urn:odd", u"x");
  DOMNodeList *anyNsY = r->getElementsByTagNameNS(u"*", u"y");
  EXPECT_EQ(ys->getLength(), 3u); // 3, 6, 9
  // The ten are r itself and the nine children left after made[0] was removed.
  EXPECT_EQ(all->getLength(), 10u);
  EXPECT_EQ(oddX->getLength(), 3u); // 1, 5, 7; 3 and 9 are y, the even ones have no namespace
  EXPECT_EQ(anyNsY->getLength(), 3u);
  // The new element comes from the factory without namespaces. It matches a search by tag name but
  // has no local name for the namespace search to compare.
  made[3]->appendChild(doc->createElement(u"y"));
  EXPECT_EQ(ys->getLength(), 4u);
  EXPECT_EQ(ys->item(0), made[3]);
  EXPECT_EQ(ys->item(1), made[3]->getFirstChild()) << "document order: parent, then child";
  EXPECT_EQ(anyNsY->getLength(), 3u) << "an element made without namespaces has no local name";
  EXPECT_EQ(made[1]->getChildNodes()->getLength(), 0u);
  // Even a text node, which cannot have children, returns an empty list and not null, so callers
  // can loop without a check.
  EXPECT_EQ(doc->createTextNode(u"t")->getChildNodes()->getLength(), 0u);
}

TEST(DomTree, RepeatedQueriesDoNotGrowTheDocument) {
  CountingManager mm;
  DocPtr doc = newDoc(&mm);
  DOMElement *r = doc->createElement(u"r");
  doc->appendChild(r);
  for (int i = 0; i < 50; ++i) {
    DOMElement *e = doc->createElementNS(u"urn:x", u"x:e");
    e->appendChild(doc->createTextNode(u"ab"));
    r->appendChild(e);
  }
  const XMLCh *text = r->getTextContent();
  DOMNodeList *list = doc->getElementsByTagName(u"x:e");
  // The first round may fill caches; later ones must find them.
  r->getFirstChild()->getPrefix();
  // Together with the calls above, this makes the first round of each kind of query before the
  // count is taken, so one-time allocations are not held against the loop.
  r->getChildNodes()->item(0);
  const int before = mm.allocations();
  for (int i = 0; i < 5000; ++i) {
    // This compares pointers, not text: as long as the tree is unchanged, the same stored string
    // must be returned.
    EXPECT_EQ(r->getTextContent(), text);
    EXPECT_EQ(doc->getElementsByTagName(u"x:e"), list);
    EXPECT_EQ(list->getLength(), 50u);
    EXPECT_NE(r->getFirstChild()->getPrefix(), nullptr);
    EXPECT_EQ(r->getChildNodes()->item(static_cast<XMLSize_t>(i % 50)),
              list->item(static_cast<XMLSize_t>(i % 50)));
  }
  EXPECT_EQ(mm.allocations(), before) << "asking again must not allocate";
  EXPECT_NE(doc->getElementsByTagNameNS(u"urn:x", u"e"), list) << "another query, another list";
  r->getFirstChild()->setTextContent(u"changed");
  // The edit has to invalidate the stored text. The first element now gives "changed" and the
  // second still "ab", which makes the nine units compared here.
  EXPECT_EQ(std::u16string(r->getTextContent()).substr(0, 9), u"changedab");
  EXPECT_EQ(list->getLength(), 50u);
}

TEST(DomTree, DocumentPosition) {
  DocPtr doc = newDoc();
  DOMElement *r = doc->createElement(u"r");
  doc->appendChild(r);
  DOMElement *a = doc->createElement(u"a");
  DOMElement *b = doc->createElement(u"b");
  r->appendChild(a);
  r->appendChild(b);
  r->setAttribute(u"at", u"1");
  DOMNode *at = r->getAttributeNode(u"at");
  EXPECT_EQ(a->compareDocumentPosition(b), DOMNode::DOCUMENT_POSITION_FOLLOWING);
  EXPECT_EQ(b->compareDocumentPosition(a), DOMNode::DOCUMENT_POSITION_PRECEDING);
  // The result describes the argument as seen from the node asked: a lies inside r and, being a
  // descendant, also follows it.
  EXPECT_EQ(r->compareDocumentPosition(a),
            DOMNode::DOCUMENT_POSITION_CONTAINED_BY | DOMNode::DOCUMENT_POSITION_FOLLOWING);
  EXPECT_EQ(a->compareDocumentPosition(doc.get()),
            DOMNode::DOCUMENT_POSITION_CONTAINS | DOMNode::DOCUMENT_POSITION_PRECEDING);
  // An attribute of r comes before the children of r in document order, although it is not in the
  // child list.
  EXPECT_EQ(at->compareDocumentPosition(a), DOMNode::DOCUMENT_POSITION_FOLLOWING);
  EXPECT_EQ(a->compareDocumentPosition(a), 0);
  DocPtr other = newDoc();
  // For nodes of different documents only the disconnected bit is tested, because the DOM leaves
  // the order between separate trees to the implementation.
  EXPECT_NE(a->compareDocumentPosition(other.get()) & DOMNode::DOCUMENT_POSITION_DISCONNECTED, 0);
}

TEST(DomTree, ReleaseFreesEverythingEvenDetached) {
  CountingManager mm;
  DOMImplementation *impl = DOMImplementation::getImplementation();
  DOMDocumentType *unused = impl->createDocumentType(u"u", nullptr, nullptr, &mm);
  // The type has no owner document yet, and setting its internal subset is refused in that state.
  // Reading the entities map still works and finds it empty.
  EXPECT_EQ(codeOf([&] { unused->setInternalSubset(u"<!ELEMENT u ANY>"); }),
            DOMException::INVALID_STATE_ERR);
  EXPECT_EQ(unused->getEntities()->getLength(), 0u);
  unused->release(); // never attached: the caller frees it
  DOMDocumentType *dt = impl->createDocumentType(u"r", nullptr, u"r.dtd", &mm);
  // From here the document owns dt, so the single release() below has to cover the type as well.
  DOMDocument *doc = impl->createDocument(nullptr, u"r", dt, &mm);
  DOMElement *loose = doc->createElement(u"loose");
  loose->setAttribute(u"a", u"b");
  loose->appendChild(doc->createTextNode(u"never attached"));
  for (int i = 0; i < 5000; ++i) {
    doc->getDocumentElement()->appendChild(doc->createElement(u"many"));
  }
  loose->release(); // not in a tree: nothing to do until the document goes
  // The document is held by a plain pointer here because it must be released before the live
  // blocks are counted.
  doc->release();
  EXPECT_TRUE(mm.live() == 0);
}

TEST(DomTree, OutOfMemoryLeavesNothingBehind) {
  int failures = 0;
  // Each budget moves the point at which memory runs out, from the very first allocation to well
  // into the loop, so cleanup is tried at many stages of building.
  for (int budget = 0; budget < 40; ++budget) {
    CountingManager mm;
    mm.failAfter(budget);
    try {
      // If createDocument() itself throws, there is no pointer to release yet, so it has to clean
      // up after itself. If the loop throws, unwinding releases the document before the handler
      // runs.
      DocPtr doc(
          DOMImplementation::getImplementation()->createDocument(u"urn:x", u"p:r", nullptr, &mm));
      for (int i = 0; i < 2000; ++i) {
        // The names run from aa to az, so from the 27th round on setAttribute() replaces values,
        // while the text nodes keep adding to the document.
        const std::u16string name = u"a" + std::u16string(1, static_cast<XMLCh>(u'a' + i % 26));
        doc->getDocumentElement()->setAttribute(name.c_str(), u"value");
        doc->getDocumentElement()->appendChild(doc->createTextNode(u"some text"));
      }
    } catch (const OutOfMemoryException &) {
      ++failures;
    }
    EXPECT_TRUE(mm.live() == 0) << "budget " << budget;
  }
  EXPECT_GT(failures, 10) << "the budgets must reach into the building loop";
}

TEST(DomTree, DeepTreesNeedNoRecursion) {
  DocPtr doc = newDoc();
  DOMNode *parent = doc.get();
  // At this depth a method that called itself once per level would risk using up the stack, so the
  // calls below have to walk the tree through its links.
  const int depth = 200000;
  for (int i = 0; i < depth; ++i) {
    DOMElement *e = doc->createElement(u"d");
    parent->appendChild(e);
    parent = e;
  }
  // The ID sits on the innermost element, which puts the element to be found at the far end of the
  // chain.
  static_cast<DOMElement *>(parent)->setAttribute(u"id", u"deep");
  static_cast<DOMElement *>(parent)->setIdAttribute(u"id", true);
  parent->appendChild(doc->createTextNode(u"a"));
  parent->appendChild(doc->createTextNode(u"b"));
  DOMElement *root = doc->getDocumentElement();
  EXPECT_EQ(doc->getElementById(u"deep"), parent);
  EXPECT_EQ(str(root->getTextContent()), u"ab");
  DOMNode *copy = root->cloneNode(true);
  EXPECT_TRUE(copy->isEqualNode(root));
  static_cast<DOMElement *>(copy)->setAttribute(u"x", u"y");
  // The difference is on the root of the copy, whose content is otherwise still equal.
  EXPECT_FALSE(copy->isEqualNode(root));
  doc->normalize();
  // First and last child being the same node shows that the texts "a" and "b" at the bottom were
  // joined.
  EXPECT_EQ(parent->getFirstChild(), parent->getLastChild());
  // The list covers descendants and leaves out the element it is asked on, hence one less than the
  // depth.
  EXPECT_EQ(root->getElementsByTagName(u"d")->getLength(), static_cast<XMLSize_t>(depth - 1));
  EXPECT_EQ(parent->compareDocumentPosition(root),
            DOMNode::DOCUMENT_POSITION_CONTAINS | DOMNode::DOCUMENT_POSITION_PRECEDING);
}

TEST(DomTree, EqualityLooksAtEveryLevel) {
  DocPtr doc = newDoc();
  // Builds r with two children: a, which carries the attribute k and a text, and b, which is
  // empty. The trees are not attached; the document owns them.
  auto build = [&](const XMLCh *leafText, const XMLCh *attrValue) {
    DOMElement *r = doc->createElement(u"r");
    DOMElement *a = doc->createElement(u"a");
    r->appendChild(a);
    a->setAttribute(u"k", attrValue);
    a->appendChild(doc->createTextNode(leafText));
    r->appendChild(doc->createElement(u"b"));
    return r;
  };
  DOMElement *base = build(u"t", u"v");
  EXPECT_TRUE(base->isEqualNode(build(u"t", u"v")));
  EXPECT_FALSE(base->isEqualNode(build(u"T", u"v"))) << "leaf text differs";
  EXPECT_FALSE(base->isEqualNode(build(u"t", u"w"))) << "attribute value differs";
  DOMElement *moved = build(u"t", u"v");
  // In document order both trees read r, a, text, b. A comparison that only walked the two
  // sequences side by side would call them equal.
  moved->getFirstChild()->appendChild(moved->getLastChild()); // b becomes a's child
  EXPECT_FALSE(base->isEqualNode(moved)) << "same nodes in document order, other shape";
  EXPECT_FALSE(base->isEqualNode(nullptr));
}

TEST(DomTree, DocumentTypeMaps) {
  DocPtr doc = newDoc();
  DOMDocumentType *dt = doc->createDocumentType(u"r", u"pub", u"sys");
  doc->appendChild(dt);
  DOMEntity *e = doc->createEntity(u"pic");
  e->setSystemId(u"pic.gif");
  e->setNotationName(u"gif");
  EXPECT_TRUE(dt->addEntity(e));
  // The refused entity does not replace the first one, as the length and the identity check below
  // confirm.
  EXPECT_FALSE(dt->addEntity(doc->createEntity(u"pic"))) << "the first declaration wins";
  DOMNotation *n = doc->createNotation(u"gif");
  n->setPublicId(u"image/gif");
  EXPECT_TRUE(dt->addNotation(n));
  // Unlike the unowned type in ReleaseFreesEverythingEvenDetached, this one was made by a
  // document, so the internal subset may be set.
  dt->setInternalSubset(u"<!ENTITY pic SYSTEM \"pic.gif\" NDATA gif>");
  EXPECT_EQ(dt->getEntities()->getLength(), 1u);
  EXPECT_EQ(dt->getEntities()->getNamedItem(u"pic"), e);
  EXPECT_EQ(str(static_cast<DOMEntity *>(dt->getEntities()->item(0))->getNotationName()), u"gif");
  EXPECT_EQ(str(static_cast<DOMNotation *>(dt->getNotations()->item(0))->getPublicId()),
            u"image/gif");
  // Entities are reached through the map of the type and are not its children, so they have no
  // parent.
  EXPECT_EQ(e->getParentNode(), nullptr);
  DOMNode *copy = dt->cloneNode(true);
  EXPECT_TRUE(copy->isEqualNode(dt));
  DocPtr other = newDoc();
  EXPECT_EQ(codeOf([&] { dt->addEntity(other->createEntity(u"x")); }),
            DOMException::WRONG_DOCUMENT_ERR);
}

} // namespace
