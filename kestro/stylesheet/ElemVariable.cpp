/*
 * Computes the value of a variable and binds it to its name. Both constructors read attributes
 * through init, and both getValue and execute end in computeValue, which picks the source of the
 * value. execute evaluates at the current node and pushes a binding, while getValue only returns
 * the value for the node it is given, leaving any binding to its caller.
 */
#include "kestro/stylesheet/ElemVariable.hpp"

#include "kestro/engine/SelectionEvent.hpp"
#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/stylesheet/Constants.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"
#include "kestro/stylesheet/StylesheetText.hpp"
#include "kestro/xpath/XObjectFactory.hpp"
#include "kestro/xpath/XPath.hpp"

namespace kestro {

ElemVariable::ElemVariable(StylesheetConstructionContext &constructionContext,
                           Stylesheet &stylesheet, const AttributeListType &attributes,
                           const Locator *locator)
    : ElemTemplateElement(constructionContext, stylesheet,
                          StylesheetConstructionContext::ELEMNAME_VARIABLE, locator,
                          Constants::ELEMNAME_VARIABLE_WITH_PREFIX_STRING) {
  init(constructionContext, attributes);
}

// For derived classes that are bound like a variable but have their own token and element name.
// init runs here, before the derived constructor's body, so the name and select are already read
// by then.
ElemVariable::ElemVariable(StylesheetConstructionContext &constructionContext,
                           Stylesheet &stylesheet, const AttributeListType &attributes,
                           const Locator *locator, int token, const KestroDOMChar *elementName)
    : ElemTemplateElement(constructionContext, stylesheet, token, locator, elementName) {
  init(constructionContext, attributes);
}

void ElemVariable::init(StylesheetConstructionContext &constructionContext,
                        const AttributeListType &attributes) {
  // A missing name is an error, so it is tracked explicitly. A missing select needs no flag:
  // m_select stays null and computeValue falls back to the children.
  bool hasName = false;
  for (tovra::XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    const KestroDOMChar *const name = attributes.getName(i);
    const KestroDOMChar *const value = attributes.getValue(i);
    if (StylesheetText::equals(name, Constants::ATTRNAME_NAME)) {
      processQNameAttribute(constructionContext, name, value, m_name);
      hasName = true;
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_SELECT)) {
      m_select = constructionContext.createXPath(
          getLocator(), KestroDOMString(value, constructionContext.getMemoryManager()), *this);
    } else if (!processSpaceAttr(constructionContext, name, value)) {
      checkUnknownAttribute(constructionContext, name, false);
    }
  }
  if (!hasName) {
    // Parameters are reported under the variable's name, as the messages have it.
    const KestroDOMString variableName(Constants::ELEMNAME_VARIABLE_WITH_PREFIX_STRING,
                                       constructionContext.getMemoryManager());
    const KestroDOMString attribute(Constants::ATTRNAME_NAME,
                                    constructionContext.getMemoryManager());
    constructionContext.error(KestroMessages::ElementRequiresAttribute_2Param, getLocator(),
                              &variableName, &attribute);
  }
}

ElemVariable::~ElemVariable() = default;

void ElemVariable::appendChildElem(ElemTemplateElement *child) {
  ElemTemplateElement::appendChildElem(child);
}

// Static, and given the element as an argument, because ElemWithParam needs the same rule without
// being an ElemVariable. The order of the tests sets the priority: with both a select and
// children, the select wins and the children are not run for the value.
XObjectPtr ElemVariable::computeValue(StylesheetExecutionContext &executionContext,
                                      const ElemTemplateElement &element, const XPath *select,
                                      KestroNode *contextNode) {
  if (select != nullptr) {
    XObjectPtr value = select->execute(contextNode, element, executionContext);
    // The event is fired after evaluation since it carries the value. The other two branches fire
    // none, having no expression to report.
    if (executionContext.hasTraceListeners()) {
      executionContext.fireSelectEvent(SelectionEvent(
          executionContext, contextNode, element,
          KestroDOMString(u"select", executionContext.getMemoryManager()), *select, value));
    }
    return value;
  }
  // The fragment is built from the children of the element passed in, with contextNode as its
  // node.
  if (element.getFirstChildElem() != nullptr) {
    return executionContext.createXResultTreeFrag(element, contextNode);
  }
  // With neither select nor children, as in an xsl:variable that has only a name, the value is a
  // string of length 0.
  return executionContext.getXObjectFactory()->createString(u"", 0);
}

// Uses the node passed in and not the current node, so a caller can evaluate the variable for a
// node of its own choosing.
XObjectPtr ElemVariable::getValue(StylesheetExecutionContext &executionContext,
                                  KestroNode *sourceNode) const {
  return computeValue(executionContext, *this, m_select, sourceNode);
}

void ElemVariable::execute(StylesheetExecutionContext &executionContext) const {
  if (executionContext.hasTraceListeners()) {
    executionContext.fireTraceEvent(*this);
  }
  // The value is complete before the name is pushed, so the variable's own select or content
  // cannot see this binding.
  XObjectPtr value = getValue(executionContext, executionContext.getCurrentNode());
  executionContext.pushVariable(m_name, value, getParentNodeElem());
}

} // namespace kestro
