/*
 * Builds generate-id() strings from numbers and positions in the document tree, so asking twice
 * about an unchanged tree gives the same text. Both overloads end in identify(), one with the
 * context node, the other with the first node of its argument. It writes the document's number,
 * then the node's index or, where there is none, the path that appendPath() makes.
 */
#include "kestro/engine/FunctionGenerateID.hpp"

#include "kestro/dom/KestroAttr.hpp"
#include "kestro/dom/KestroDocument.hpp"
#include "kestro/dom/KestroElement.hpp"
#include "kestro/dom/KestroNamedNodeMap.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/NodeRefListBase.hpp"
#include "kestro/xpath/XObject.hpp"
#include "kestro/xpath/XObjectFactory.hpp"
#include "kestro/xpath/XPathExecutionContext.hpp"

#include <string>

namespace kestro {

namespace {

void appendNumber(KestroDOMString &text, unsigned long long value) {
  text.append(std::to_string(value).c_str());
}

// The position of `node` among its parent's children (attributes after 'a'), from
// the root down; used for nodes of a tree that has no document-order index.
void appendPath(KestroDOMString &text, const KestroNode &node) {
  // In the DOM an attribute has no parent node, so the way up leads through its owner element.
  const KestroNode *parent = node.getNodeType() == KestroNode::ATTRIBUTE_NODE
                                 ? static_cast<const KestroAttr &>(node).getOwnerElement()
                                 : node.getParentNode();
  // The top of the tree adds no step: an unindexed document node in document 3 is just N3P.
  if (parent == nullptr) {
    return;
  }
  // Recursing before appending puts the ancestors' steps first; the recursion goes as deep as the
  // node lies.
  appendPath(text, *parent);
  unsigned long long position = 0;
  if (node.getNodeType() == KestroNode::ATTRIBUTE_NODE) {
    const KestroNamedNodeMap *attributes = parent->getAttributes();
    while (attributes != nullptr && position < attributes->getLength() &&
           attributes->item(static_cast<KestroNamedNodeMap::size_type>(position)) != &node) {
      ++position;
    }
    if (attributes == nullptr || position == attributes->getLength()) {
      // Not one of the element's attributes (a namespace node): its identity number.
      text.push_back(u'n');
      appendNumber(text, node.getIndex());
      return;
    }
    text.push_back(u'a');
  } else {
    for (const KestroNode *sibling = parent->getFirstChild();
         sibling != nullptr && sibling != &node; sibling = sibling->getNextSibling()) {
      ++position;
    }
    // The letters keep the numbers apart, so x1x2 and x12 stay different. If the root element is
    // the first child of document 3, the first attribute of its second child gives N3Px0x1a0.
    text.push_back(u'x');
  }
  appendNumber(text, position);
}

XObjectPtr identify(XPathExecutionContext &executionContext, const KestroNode &node) {
  // A document node has no owner document in the DOM; without this case it would be numbered 0.
  const KestroDocument *document = node.getNodeType() == KestroNode::DOCUMENT_NODE
                                       ? static_cast<const KestroDocument *>(&node)
                                       : node.getOwnerDocument();
  XPathExecutionContext::GetCachedString text(executionContext);
  text.get().clear();
  text.get().push_back(u'N');
  appendNumber(text.get(), document == nullptr ? 0 : document->getDocumentNumber());
  // Index 17 in document 3 gives N3N17; the second letter, N or P, keeps the two forms from
  // clashing.
  if (node.isIndexed()) {
    text.get().push_back(u'N');
    appendNumber(text.get(), node.getIndex());
  } else {
    text.get().push_back(u'P');
    appendPath(text.get(), node);
  }
  return executionContext.getXObjectFactory()->createString(text);
}

} // namespace

XObjectPtr FunctionGenerateID::execute(XPathExecutionContext &executionContext,
                                       KestroNode *context, const Locator *locator) const {
  if (context == nullptr) {
    KestroDOMString message(executionContext.getMemoryManager());
    KestroMessageLoader::getMessage(
        message, KestroMessages::FunctionRequiresNonNullContextNode_1Param, u"generate-id()");
    executionContext.problem(ProblemListenerBase::eXPATH, ProblemListenerBase::eERROR, message,
                             locator, context);
    // If problem() returns, the caller gets an empty pointer, not an empty string.
    return XObjectPtr();
  }
  return identify(executionContext, *context);
}

XObjectPtr FunctionGenerateID::execute(XPathExecutionContext &executionContext, KestroNode *,
                                       XObjectPtr arg1, const Locator *) const {
  const NodeRefListBase &nodes = arg1->nodeset();
  // An empty node-set gives the empty string, as XSLT requires, and item(0) is not touched.
  if (nodes.getLength() == 0) {
    return executionContext.getXObjectFactory()->createString(u"", 0);
  }
  return identify(executionContext, *nodes.item(0));
}

Function *FunctionGenerateID::clone(MemoryManager &manager) const { return cloneAs(*this, manager); }

const KestroDOMString &FunctionGenerateID::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::FunctionRequiresZeroOrOneArgument_1Param, u"generate-id");
}

} // namespace kestro
