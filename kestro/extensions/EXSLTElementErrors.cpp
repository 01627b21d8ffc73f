/*
 * Reports an error to the context first and then throws it, so that listeners hear of it before
 * the work is abandoned.
 */
#include "kestro/extensions/EXSLTElementErrors.hpp"

#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/foundation/XSLTProcessorException.hpp"
#include "kestro/stylesheet/ElemTemplateElement.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"

namespace kestro {

void EXSLTElementErrors::compileError(StylesheetConstructionContext &constructionContext,
                                      const tovra::Locator *locator, const KestroDOMString &text) {
  // No source document is being processed at compile time, hence the null node.
  constructionContext.problem(ProblemListenerBase::eXSLPROCESSOR, ProblemListenerBase::eERROR,
                              text, locator, nullptr);
  throw XSLTProcessorException(text, constructionContext.getMemoryManager(), locator);
}

void EXSLTElementErrors::runError(StylesheetExecutionContext &executionContext,
                                  const ElemTemplateElement &element,
                                  const KestroDOMString &text) {
  executionContext.problem(ProblemListenerBase::eXSLPROCESSOR, ProblemListenerBase::eERROR, text,
                           element.getLocator(), executionContext.getCurrentNode());
  // Needed even though problem() may itself throw: should it return, this throw keeps the promise
  // that control does not come back to the caller.
  throw XSLTProcessorException(text, executionContext.getMemoryManager(), element.getLocator());
}

} // namespace kestro
