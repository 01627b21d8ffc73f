/*
 * Passes an XPath call on to the stylesheet element that defines the function, once the context
 * has proved to be a stylesheet's.
 */
#include "kestro/extensions/FunctionEXSLTUserFunction.hpp"

#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/extensions/ElemEXSLTFunction.hpp"
#include "kestro/foundation/XSLTProcessorException.hpp"

namespace kestro {

FunctionEXSLTUserFunction::~FunctionEXSLTUserFunction() = default;

XObjectPtr FunctionEXSLTUserFunction::execute(XPathExecutionContext &executionContext,
                                              KestroNode *context, const XObjectArgVectorType &args,
                                              const Locator *locator) const {
  // The pointer form of the cast yields null for another kind of context, which leads to the error
  // text of getError instead of a bad_cast.
  auto *stylesheetContext = dynamic_cast<StylesheetExecutionContext *>(&executionContext);
  if (stylesheetContext == nullptr) {
    generalError(executionContext, context, locator);
  }
  // The argument count is not checked here; the arguments go to the element as they came.
  return m_element.call(*stylesheetContext, context, args, locator);
}

// The clone refers to the same element, so it must not outlive that element either.
Function *FunctionEXSLTUserFunction::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

const KestroDOMString &FunctionEXSLTUserFunction::getError(KestroDOMString &result) const {
  KestroDOMString name(result.getMemoryManager());
  m_element.getFunctionName().format(name);
  result.assign(u"The function '");
  result.append(name);
  result.append(u"' is defined by a stylesheet and can only be called while it runs.");
  return result;
}

} // namespace kestro
