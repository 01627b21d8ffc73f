/*
 * Evaluates the parameters an instruction passes on and binds them in a separate step.
 * evaluateParams collects name and value pairs from the caller's children, and pushParams later
 * binds them. Keeping the two apart means every value in the list is computed before the first of
 * them is bound, so one parameter's select cannot pick up another from the same call.
 */
#include "kestro/stylesheet/ElemWithParam.hpp"

#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/stylesheet/Constants.hpp"
#include "kestro/stylesheet/ElemVariable.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"
#include "kestro/stylesheet/StylesheetText.hpp"

namespace kestro {

ElemWithParam::ElemWithParam(StylesheetConstructionContext &constructionContext,
                             Stylesheet &stylesheet, const AttributeListType &attributes,
                             const Locator *locator)
    : ElemTemplateElement(constructionContext, stylesheet,
                          StylesheetConstructionContext::ELEMNAME_WITH_PARAM, locator,
                          Constants::ELEMNAME_WITHPARAM_WITH_PREFIX_STRING) {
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
    } else {
      checkUnknownAttribute(constructionContext, name, false);
    }
  }
  // Only the name is required. Without a select, computeValue uses the children or an empty
  // string.
  if (!hasName) {
    missingAttribute(constructionContext, Constants::ATTRNAME_NAME);
  }
}

ElemWithParam::~ElemWithParam() = default;

// Evaluates at the node current when this is called, so it has to run before the caller moves on
// to another node.
XObjectPtr ElemWithParam::getValue(StylesheetExecutionContext &executionContext) const {
  return ElemVariable::computeValue(executionContext, *this, m_select,
                                    executionContext.getCurrentNode());
}

void ElemWithParam::execute(StylesheetExecutionContext &) const {
  // Evaluated by the calling instruction through evaluateParams.
}

void ElemWithParam::evaluateParams(StylesheetExecutionContext &executionContext,
                                   const ElemTemplateElement &caller, ParamVectorType &params) {
  // Counted first, so that the values go into one allocation and not a growing one.
  std::size_t count = 0;
  for (const ElemTemplateElement *child = caller.getFirstChildElem(); child != nullptr;
       child = child->getNextSiblingElem()) {
    count += child->getXSLToken() == StylesheetConstructionContext::ELEMNAME_WITH_PARAM ? 1 : 0;
  }
  // A caller without parameters leaves the vector untouched and allocates nothing.
  if (count == 0) {
    return;
  }
  // Values are appended, so entries already present are counted in: with 1 entry and 2 new
  // parameters, room for 3 is reserved.
  params.reserve(params.size() + count);
  for (const ElemTemplateElement *child = caller.getFirstChildElem(); child != nullptr;
       child = child->getNextSiblingElem()) {
    // Other children, such as xsl:sort, may stand among the parameters and are skipped. This test
    // is also what justifies the unchecked cast below, so no other class may use this token.
    if (child->getXSLToken() != StylesheetConstructionContext::ELEMNAME_WITH_PARAM) {
      continue;
    }
    const auto &param = static_cast<const ElemWithParam &>(*child);
    // The pair stores the address of the element's own name, not a copy, so the stylesheet element
    // must outlive the vector.
    params.emplace_back(&param.getNameQName(), param.getValue(executionContext));
  }
}

// Binds in vector order, which is the order of the xsl:with-param children. An empty vector binds
// nothing.
void ElemWithParam::pushParams(StylesheetExecutionContext &executionContext,
                               const ParamVectorType &params) {
  for (const auto &param : params) {
    executionContext.pushParam(*param.first, param.second);
  }
}

} // namespace kestro
