/*
 * Implements xsl:copy, where the type of the current node decides how much happens. Document nodes
 * and fragments only run the content, elements are opened, filled and closed, and other nodes are
 * cloned and nothing more.
 */
#include "kestro/stylesheet/ElemCopy.hpp"

#include "kestro/dom/KestroNode.hpp"
#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/stylesheet/Constants.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"
#include "kestro/stylesheet/StylesheetText.hpp"

namespace kestro {

ElemCopy::ElemCopy(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
                   const AttributeListType &attributes, const Locator *locator)
    : ElemUse(constructionContext, stylesheet, StylesheetConstructionContext::ELEMNAME_COPY,
              locator, Constants::ELEMNAME_COPY_WITH_PREFIX_STRING) {
  for (tovra::XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    const KestroDOMChar *const name = attributes.getName(i);
    const KestroDOMChar *const value = attributes.getValue(i);
    if (StylesheetText::equals(name, Constants::ATTRNAME_USEATTRIBUTESETS)) {
      processUseAttributeSets(constructionContext, name, value);
    } else if (!processSpaceAttr(constructionContext, name, value)) {
      checkUnknownAttribute(constructionContext, name, false);
    }
  }
}

ElemCopy::~ElemCopy() = default;

void ElemCopy::execute(StylesheetExecutionContext &executionContext) const {
  if (executionContext.hasTraceListeners()) {
    executionContext.fireTraceEvent(*this);
  }
  KestroNode *const node = executionContext.getCurrentNode();
  const KestroNode::NodeType type = node->getNodeType();
  if (type == KestroNode::DOCUMENT_NODE || type == KestroNode::DOCUMENT_FRAGMENT_NODE) {
    executeChildren(executionContext);
    return;
  }
  // For an element this only opens the copy; the endElement call at the bottom closes it, so the
  // two must stay paired.
  executionContext.cloneToResultTree(*node, getLocator());
  // Text, comments and the like are complete once cloned and cannot hold content, so the children
  // are not run for them.
  if (type != KestroNode::ELEMENT_NODE) {
    return;
  }
  // Attributes must be added before any child content is written. Sets go first so that an
  // xsl:attribute in the content can replace one of the same name.
  if (hasAttributeSets()) {
    applyAttributeSets(executionContext);
  }
  executeChildren(executionContext);
  executionContext.endElement(node->getNodeName());
}

} // namespace kestro
