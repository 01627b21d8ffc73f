/*
 * Works out the string value, the names and namespaces, and the document order of DOM nodes.
 * String values of nodes with children come from one descendant walk, templated on a sink that
 * appends to a string or calls a listener, with an optional context that decides which text is
 * stripped. Name and namespace lookups compare against shared strings that initialize fills and
 * terminate empties, so they belong between those two calls. Document order is settled by
 * namespace rank, by index, or by climbing to a common ancestor through getParentOfNode.
 */
#include "kestro/dom/DOMServices.hpp"

#include "kestro/dom/KestroAttr.hpp"
#include "kestro/dom/KestroComment.hpp"
#include "kestro/dom/KestroDocument.hpp"
#include "kestro/dom/KestroDocumentFragment.hpp"
#include "kestro/dom/KestroElement.hpp"
#include "kestro/dom/KestroNamedNodeMap.hpp"
#include "kestro/dom/KestroProcessingInstruction.hpp"
#include "kestro/dom/KestroSourceTreeNamespace.hpp"
#include "kestro/dom/KestroText.hpp"
#include "kestro/xpath/ExecutionContext.hpp"
#include "kestro/xpath/PrefixResolver.hpp"

namespace kestro {

namespace {

// These start empty and are filled by initialize, so that they can use the memory manager it is
// given.
KestroDOMString s_xml;
KestroDOMString s_xmlWithSeparator;
KestroDOMString s_xmlnsXml;
KestroDOMString s_xmlURI;
KestroDOMString s_xmlns;
KestroDOMString s_xmlnsWithSeparator;
KestroDOMString s_separator;
KestroDOMString s_xmlnsURI;
// Neither initialize nor terminate touches this one, so references to it returned by the name
// methods stay usable throughout.
const KestroDOMString s_empty;

const KestroDOMChar s_xmlNamespaceURIText[] = u"http://www.w3.org/XML/1998/namespace";
const KestroDOMChar s_xmlnsNamespaceURIText[] = u"http://www.w3.org/2000/xmlns/";

// Swapping hands the old content to a temporary, which is destroyed with it at the end of the
// statement.
void release(KestroDOMString &s) { KestroDOMString().swap(s); }

/// Appends every piece of text to a string.
struct AppendSink {
  KestroDOMString &data;
  void operator()(const KestroDOMString &piece) const { data.append(piece); }
};

/// Sends every non-empty piece of text to a listener.
struct ListenerSink {
  FormatterListener &listener;
  DOMServices::MemberFunctionPtr function;
  void operator()(const KestroDOMString &piece) const {
    // An empty comment or attribute value would otherwise reach the listener as a call with length
    // 0.
    if (!piece.empty())
      (listener.*function)(piece.c_str(), piece.length());
  }
};

bool isTextKind(KestroNode::NodeType type) {
  return type == KestroNode::TEXT_NODE || type == KestroNode::CDATA_SECTION_NODE;
}

/// Whether a text or CDATA node counts towards string values under `context`
/// (null: no stripping rules).
bool keepsText(const KestroNode &node, ExecutionContext *context) {
  // The cast holds only for text and CDATA nodes, so callers test the kind first.
  return context == nullptr ||
         !context->shouldStripSourceNode(static_cast<const KestroText &>(node));
}

/// The text of the text and CDATA descendants of root, in document order. Iterative, so
/// the depth of the document does not matter.
template <class Sink>
void collectDescendantText(const KestroNode &root, ExecutionContext *context, const Sink &sink) {
  const KestroNode *node = root.getFirstChild();
  while (node != nullptr) {
    if (isTextKind(node->getNodeType()) && keepsText(*node, context))
      sink(node->getNodeValue());
    if (const KestroNode *child = node->getFirstChild()) {
      node = child;
      continue;
    }
    // With no child to enter, climb until a node has a next sibling. For a root with children a
    // and b, holding the texts t1 and t2, the walk visits a, t1, b, t2, then climbs to root and
    // ends. Stopping at root keeps the text of its own following siblings out of the value.
    while (node != nullptr && node != &root && node->getNextSibling() == nullptr)
      node = node->getParentNode();
    if (node == nullptr || node == &root)
      return;
    node = node->getNextSibling();
  }
}

const KestroElement *documentElementOf(const KestroDocument &document) {
  for (const KestroNode *child = document.getFirstChild(); child != nullptr;
       child = child->getNextSibling()) {
    // Comments and processing instructions beside the root element are passed over.
    if (child->getNodeType() == KestroNode::ELEMENT_NODE)
      return static_cast<const KestroElement *>(child);
  }
  return nullptr;
}

// Chooses the source of the text by node kind. A comment or processing instruction has a value
// when asked for directly, yet adds nothing to the value of an element around it, since the
// descendant walk takes only text and CDATA.
template <class Sink>
void nodeData(const KestroNode &node, ExecutionContext *context, const Sink &sink) {
  switch (node.getNodeType()) {
  case KestroNode::DOCUMENT_FRAGMENT_NODE:
  case KestroNode::ELEMENT_NODE:
    collectDescendantText(node, context, sink);
    break;
  case KestroNode::DOCUMENT_NODE:
    if (const KestroElement *element = documentElementOf(static_cast<const KestroDocument &>(node)))
      collectDescendantText(*element, context, sink);
    break;
  case KestroNode::TEXT_NODE:
  case KestroNode::CDATA_SECTION_NODE:
    if (keepsText(node, context))
      sink(node.getNodeValue());
    break;
  case KestroNode::ATTRIBUTE_NODE:
  case KestroNode::COMMENT_NODE:
  case KestroNode::PROCESSING_INSTRUCTION_NODE:
    sink(node.getNodeValue());
    break;
  // Other kinds, such as an entity reference asked for directly, contribute nothing.
  default:
    break;
  }
}

/// The stripping context to consult, or null when it has no stripping rules.
ExecutionContext *strippingContext(ExecutionContext &context) {
  // A null lets keepsText accept a node at once, which saves a call to the context for each text
  // node.
  return context.hasPreserveOrStripSpaceConditions() ? &context : nullptr;
}

bool startsWith(const KestroDOMString &s, const KestroDOMString &prefix) {
  // The length test comes first so that the comparison never reads past the end of s.
  return s.length() >= prefix.length() &&
         KestroDOMString::equals(s.c_str(), prefix.length(), prefix.c_str(), prefix.length());
}

bool isAttribute(const KestroNode &node) {
  return node.getNodeType() == KestroNode::ATTRIBUTE_NODE;
}

const KestroNode *documentOf(const KestroNode &node) {
  return node.getNodeType() == KestroNode::DOCUMENT_NODE ? &node : node.getOwnerDocument();
}

/// The element and rank of a namespace node; false for any other node.
bool namespaceAnchor(const KestroNode &node, const KestroNode *&element, std::uint32_t &rank) {
  // The order of the tests matters: the node may be cast to an attribute only once its kind is
  // known.
  if (!isAttribute(node) || !static_cast<const KestroAttr &>(node).isNamespaceNode()) {
    return false;
  }
  const auto &namespaceNode = static_cast<const KestroSourceTreeNamespace &>(node);
  element = namespaceNode.getOwnerElement();
  rank = namespaceNode.getRank();
  // A namespace node without an owner has no element to stand behind, so isNodeAfter then treats
  // it like an ordinary node.
  return element != nullptr;
}

// Counts the steps up to the top of the tree: a document is at 0, its root element at 1 and an
// attribute of that element at 2.
unsigned depthOf(const KestroNode *node) {
  unsigned depth = 0;
  for (const KestroNode *p = DOMServices::getParentOfNode(*node); p != nullptr;
       p = DOMServices::getParentOfNode(*p))
    ++depth;
  return depth;
}

} // namespace

// The public names are const references to the strings above. initialize and terminate change
// those strings in place, so the references stay bound and callers can read but not assign.
const KestroDOMString &DOMServices::s_XMLString = s_xml;
const KestroDOMString &DOMServices::s_XMLStringWithSeparator = s_xmlWithSeparator;
const KestroDOMString &DOMServices::s_XMLNamespacePrefix = s_xmlnsXml;
const KestroDOMString &DOMServices::s_XMLNamespaceURI = s_xmlURI;
const KestroDOMString &DOMServices::s_XMLNamespace = s_xmlns;
const KestroDOMString &DOMServices::s_XMLNamespaceWithSeparator = s_xmlnsWithSeparator;
const KestroDOMString &DOMServices::s_XMLNamespaceSeparatorString = s_separator;
const KestroDOMString &DOMServices::s_XMLNamespacePrefixURI = s_xmlnsURI;
const KestroDOMString &DOMServices::s_emptyString = s_empty;

DOMServices::size_type DOMServices::s_XMLStringLength = 0;
DOMServices::size_type DOMServices::s_XMLStringWithSeparatorLength = 0;
DOMServices::size_type DOMServices::s_XMLNamespacePrefixLength = 0;
DOMServices::size_type DOMServices::s_XMLNamespaceURILength = 0;
DOMServices::size_type DOMServices::s_XMLNamespaceLength = 0;
DOMServices::size_type DOMServices::s_XMLNamespaceWithSeparatorLength = 0;
DOMServices::size_type DOMServices::s_XMLNamespaceSeparatorStringLength = 0;
DOMServices::size_type DOMServices::s_XMLNamespacePrefixURILength = 0;

void DOMServices::initialize(MemoryManager &manager) {
  s_xml.reset(manager, u"xml");
  s_xmlWithSeparator.reset(manager, u"xml:");
  s_xmlnsXml.reset(manager, u"xmlns:xml");
  s_xmlURI.reset(manager, s_xmlNamespaceURIText);
  s_xmlns.reset(manager, u"xmlns");
  s_xmlnsWithSeparator.reset(manager, u"xmlns:");
  s_separator.reset(manager, u":");
  s_xmlnsURI.reset(manager, s_xmlnsNamespaceURIText);

  // Lengths are taken from the strings just set, so text and length cannot drift apart.
  s_XMLStringLength = s_xml.length();
  s_XMLStringWithSeparatorLength = s_xmlWithSeparator.length();
  s_XMLNamespacePrefixLength = s_xmlnsXml.length();
  s_XMLNamespaceURILength = s_xmlURI.length();
  s_XMLNamespaceLength = s_xmlns.length();
  s_XMLNamespaceWithSeparatorLength = s_xmlnsWithSeparator.length();
  s_XMLNamespaceSeparatorStringLength = s_separator.length();
  s_XMLNamespacePrefixURILength = s_xmlnsURI.length();
}

void DOMServices::terminate() {
  for (KestroDOMString *s : {&s_xml, &s_xmlWithSeparator, &s_xmlnsXml, &s_xmlURI, &s_xmlns,
                             &s_xmlnsWithSeparator, &s_separator, &s_xmlnsURI})
    release(*s);
  // Zeroed along with the strings, so that each length still matches its emptied text.
  s_XMLStringLength = s_XMLStringWithSeparatorLength = s_XMLNamespacePrefixLength = 0;
  s_XMLNamespaceURILength = s_XMLNamespaceLength = s_XMLNamespaceWithSeparatorLength = 0;
  s_XMLNamespaceSeparatorStringLength = s_XMLNamespacePrefixURILength = 0;
}

// --- string values -------------------------------------------------------------------------

void DOMServices::getNodeData(const KestroNode &node, KestroDOMString &data) {
  // Appends to data without clearing it, as the other string overloads do, so a caller that wants
  // this value alone must pass an empty string.
  nodeData(node, nullptr, AppendSink{data});
}

void DOMServices::getNodeData(const KestroAttr &node, KestroDOMString &data) {
  data.append(node.getNodeValue());
}

void DOMServices::getNodeData(const KestroComment &node, KestroDOMString &data) {
  data.append(node.getData());
}

void DOMServices::getNodeData(const KestroDocument &node, KestroDOMString &data) {
  nodeData(node, nullptr, AppendSink{data});
}

void DOMServices::getNodeData(const KestroDocumentFragment &node, KestroDOMString &data) {
  collectDescendantText(node, nullptr, AppendSink{data});
}

void DOMServices::getNodeData(const KestroElement &node, KestroDOMString &data) {
  collectDescendantText(node, nullptr, AppendSink{data});
}

void DOMServices::getNodeData(const KestroProcessingInstruction &node, KestroDOMString &data) {
  data.append(node.getData());
}

void DOMServices::getNodeData(const KestroText &node, KestroDOMString &data) {
  data.append(node.getData());
}

void DOMServices::getNodeData(const KestroNode &node, ExecutionContext &context,
                              KestroDOMString &data) {
  // Text the context wants stripped is left out, while attributes, comments and processing
  // instructions are not filtered.
  nodeData(node, strippingContext(context), AppendSink{data});
}

void DOMServices::getNodeData(const KestroDocument &node, ExecutionContext &context,
                              KestroDOMString &data) {
  nodeData(node, strippingContext(context), AppendSink{data});
}

void DOMServices::getNodeData(const KestroDocumentFragment &node, ExecutionContext &context,
                              KestroDOMString &data) {
  collectDescendantText(node, strippingContext(context), AppendSink{data});
}

void DOMServices::getNodeData(const KestroElement &node, ExecutionContext &context,
                              KestroDOMString &data) {
  collectDescendantText(node, strippingContext(context), AppendSink{data});
}

void DOMServices::getNodeData(const KestroText &node, ExecutionContext &context,
                              KestroDOMString &data) {
  // Takes the route through nodeData, unlike the overload without a context, because the stripping
  // test is made there; a stripped node appends nothing.
  nodeData(node, strippingContext(context), AppendSink{data});
}

void DOMServices::getNodeData(const KestroNode &node, FormatterListener &formatterListener,
                              MemberFunctionPtr function) {
  // The listener member is called once for each non-empty text node, so the value of one element
  // may arrive in several calls.
  nodeData(node, nullptr, ListenerSink{formatterListener, function});
}

void DOMServices::getNodeData(const KestroNode &node, ExecutionContext &context,
                              FormatterListener &formatterListener, MemberFunctionPtr function) {
  nodeData(node, strippingContext(context), ListenerSink{formatterListener, function});
}

// --- names and namespaces --------------------------------------------------------------------

bool DOMServices::isNamespaceDeclaration(const KestroAttr &attr) {
  const KestroDOMString &name = attr.getNodeName();
  // The colon is part of the second test, so xmlns and xmlns:a are declarations but xmlnsa is an
  // ordinary attribute.
  return KestroDOMString::equals(name, s_xmlns) || startsWith(name, s_xmlnsWithSeparator);
}

const KestroDOMString &DOMServices::getNameOfNode(const KestroAttr &attr) {
  const KestroDOMString &name = attr.getNodeName();
  // A declaration is named after the prefix it binds: xmlns:a gives its local name, and plain
  // xmlns, which binds no prefix, gives an empty name. Other attributes keep their full name,
  // prefix included.
  if (startsWith(name, s_xmlnsWithSeparator))
    return attr.getLocalName();
  if (KestroDOMString::equals(name, s_xmlns))
    return s_empty;
  return name;
}

const KestroDOMString &DOMServices::getNameOfNode(const KestroElement &element) {
  return element.getNodeName();
}

const KestroDOMString &DOMServices::getNameOfNode(const KestroNode &node) {
  switch (node.getNodeType()) {
  case KestroNode::ELEMENT_NODE:
  case KestroNode::PROCESSING_INSTRUCTION_NODE:
    return node.getNodeName();
  case KestroNode::ATTRIBUTE_NODE:
    return getNameOfNode(static_cast<const KestroAttr &>(node));
  default:
    return s_empty;
  }
}

const KestroDOMString &DOMServices::getLocalNameOfNode(const KestroNode &node) {
  const KestroDOMString &localName = node.getLocalName();
  // A node without a local name falls back to its full node name, so callers need no test of their
  // own.
  return localName.empty() ? node.getNodeName() : localName;
}

const KestroDOMString &DOMServices::getNamespaceOfNode(const KestroNode &node) {
  // A declaration is reported as having no namespace, whatever URI the node itself carries.
  if (isAttribute(node) && isNamespaceDeclaration(static_cast<const KestroAttr &>(node)))
    return s_empty;
  return node.getNamespaceURI();
}

KestroNode *DOMServices::getParentOfNode(const KestroNode &node) {
  // The DOM gives an attribute no parent node. Using its owner element instead lets the depth,
  // order and prefix walks start from an attribute too.
  if (isAttribute(node))
    return static_cast<const KestroAttr &>(node).getOwnerElement();
  return node.getParentNode();
}

const KestroDOMString *DOMServices::getNamespaceForPrefix(const KestroDOMString &prefix,
                                                          const KestroElement &element) {
  // The xml prefix is bound by definition and needs no declaration, so no attribute is searched
  // for it.
  if (KestroDOMString::equals(prefix, s_xml))
    return &s_xmlURI;

  // The full length of the attribute name sought, which rejects other names before their text is
  // compared. The prefix ab needs 6 + 2 = 8 units for xmlns:ab, and an empty prefix needs the 5 of
  // xmlns.
  const size_type wanted =
      prefix.empty() ? s_XMLNamespaceLength : s_XMLNamespaceWithSeparatorLength + prefix.length();
  // The climb goes from the element outwards, so the nearest declaration wins. Entity references
  // are stepped over, and any other node that is not an element, such as the document, ends the
  // search.
  for (const KestroNode *node = &element; node != nullptr; node = getParentOfNode(*node)) {
    const KestroNode::NodeType type = node->getNodeType();
    if (type == KestroNode::ENTITY_REFERENCE_NODE)
      continue;
    if (type != KestroNode::ELEMENT_NODE)
      break;
    const KestroNamedNodeMap *attributes = node->getAttributes();
    const size_type count = attributes != nullptr ? attributes->getLength() : 0;
    for (size_type i = 0; i < count; ++i) {
      const KestroNode *attr = attributes->item(i);
      const KestroDOMString &name = attr->getNodeName();
      if (name.length() != wanted)
        continue;
      const bool match =
          prefix.empty()
              ? KestroDOMString::equals(name, s_xmlns)
              : startsWith(name, s_xmlnsWithSeparator) &&
                    KestroDOMString::equals(name.c_str() + s_XMLNamespaceWithSeparatorLength,
                                            prefix.length(), prefix.c_str(), prefix.length());
      // The pointer leads to the attribute's own value and is not null even when that value is
      // empty. Null is kept for the case that no declaration was found.
      if (match)
        return &attr->getNodeValue();
    }
  }
  return nullptr;
}

const KestroDOMString *DOMServices::getNamespaceForPrefix(const KestroDOMChar *theName,
                                                          const PrefixResolver &resolver,
                                                          bool isAttribute,
                                                          KestroDOMString &prefix) {
  const size_type length = KestroDOMString::length(theName);
  // The bare attribute name xmlns has a fixed namespace, and prefix keeps its old content on this
  // path. The parameter isAttribute hides the file's helper function of that name here.
  if (isAttribute && KestroDOMString::equals(theName, length, s_xmlns.c_str(), s_xmlns.length()))
    return &s_xmlnsURI;

  size_type colon = 0;
  while (colon < length && theName[colon] != u':')
    ++colon;
  // Without a colon the two kinds of name differ: an attribute is in no namespace, while an
  // element takes the default one, which the resolver is asked for with an empty prefix.
  if (colon == length) {
    prefix.clear();
    return isAttribute ? nullptr : resolver.getNamespaceForPrefix(s_empty);
  }
  // For a:b the colon is at position 1, so prefix becomes a. The resolver's answer is passed on as
  // it is.
  prefix.assign(theName, colon);
  return resolver.getNamespaceForPrefix(prefix);
}

// --- document order --------------------------------------------------------------------------

bool DOMServices::isNodeAfter(const KestroNode &node1, const KestroNode &node2) {
  if (&node1 == &node2)
    return false;
  // A namespace node stands right after its element, before the element's attributes,
  // among its element's namespace nodes by rank.
  const KestroNode *element1 = nullptr;
  const KestroNode *element2 = nullptr;
  std::uint32_t rank1 = 0;
  std::uint32_t rank2 = 0;
  const bool namespace1 = namespaceAnchor(node1, element1, rank1);
  const bool namespace2 = namespaceAnchor(node2, element2, rank2);
  // Within one element the higher rank comes later; otherwise the order of the two elements
  // decides.
  if (namespace1 && namespace2)
    return element1 == element2 ? rank1 > rank2 : isNodeAfter(*element1, *element2);
  // The namespace node comes after its element and after whatever that element comes after. An
  // attribute of the same element is not before the element, so the answer for it is false, as the
  // placement requires.
  if (namespace1)
    return &node2 == element1 || isNodeAfter(*element1, node2);
  // The mirror case: node1 comes after unless it is the element itself or stands before it. An
  // attribute of the element therefore comes after the namespace node.
  if (namespace2)
    return &node1 != element2 && !isNodeAfter(*element2, node1);
  // Index numbers can be compared only within one document. When they can, this settles the order
  // without climbing the tree.
  if (node1.isIndexed() && node2.isIndexed() && documentOf(node1) == documentOf(node2))
    return node1.getIndex() > node2.getIndex();

  const KestroNode *parent1 = getParentOfNode(node1);
  const KestroNode *parent2 = getParentOfNode(node2);
  // Two nodes that both lack a parent have no order between them, so neither is after the other.
  if (parent1 == parent2)
    return parent1 != nullptr && isNodeAfterSibling(*parent1, node1, node2);

  // Lift the deeper node until both stand at the same depth.
  const KestroNode *chain1 = &node1;
  const KestroNode *chain2 = &node2;
  unsigned depth1 = depthOf(chain1);
  unsigned depth2 = depthOf(chain2);
  // Noted now because the loops below make the depths equal. With depths 5 and 3, the first loop
  // lifts chain1 twice and the second does not run.
  const bool node1Deeper = depth1 > depth2;
  for (; depth1 > depth2; --depth1)
    chain1 = getParentOfNode(*chain1);
  for (; depth2 > depth1; --depth2)
    chain2 = getParentOfNode(*chain2);

  // One node is an ancestor of the other: a descendant follows its ancestor.
  if (chain1 == chain2)
    return node1Deeper;

  // Both chains climb in step until they meet. The pair remembered from the step before are then
  // two different children or attributes of the common ancestor, and their order is the order of
  // the original nodes.
  const KestroNode *previous1 = chain1;
  const KestroNode *previous2 = chain2;
  for (;;) {
    chain1 = getParentOfNode(*chain1);
    chain2 = getParentOfNode(*chain2);
    if (chain1 == nullptr || chain2 == nullptr)
      return false; // different trees
    if (chain1 == chain2)
      return isNodeAfterSibling(*chain1, *previous1, *previous2);
    previous1 = chain1;
    previous2 = chain2;
  }
}

bool DOMServices::isNodeAfterSibling(const KestroNode &parent, const KestroNode &child1,
                                     const KestroNode &child2) {
  const bool attr1 = isAttribute(child1);
  const bool attr2 = isAttribute(child2);
  // When just one of the two is an attribute, child1 is after exactly when child2 is that
  // attribute.
  if (attr1 != attr2)
    return attr2; // attributes come before children

  bool seen1 = false;
  bool seen2 = false;
  // Gives 1 when child1 is met second, -1 when child2 is met second and 0 while the order is open.
  // Among children x, y, z with child1 = z and child2 = x, x sets seen2, y changes nothing and z
  // gives 1, so the result is true.
  auto visit = [&](const KestroNode *node) {
    if (node == &child1) {
      if (seen2)
        return 1;
      seen1 = true;
    } else if (node == &child2) {
      if (seen1)
        return -1;
      seen2 = true;
    }
    return 0;
  };

  // Attributes are not on the child list, so their order is the order of the element's attribute
  // map.
  if (attr1) {
    const KestroNamedNodeMap *attributes = parent.getAttributes();
    const size_type count = attributes != nullptr ? attributes->getLength() : 0;
    for (size_type i = 0; i < count; ++i) {
      if (int decided = visit(attributes->item(i)))
        return decided > 0;
    }
    return false;
  }
  for (const KestroNode *child = parent.getFirstChild(); child != nullptr;
       child = child->getNextSibling()) {
    if (int decided = visit(child))
      return decided > 0;
  }
  // Reached only when the list ended before both nodes were met, so no order is claimed.
  return false;
}

} // namespace kestro
