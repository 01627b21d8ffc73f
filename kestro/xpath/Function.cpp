/*
 * Base behaviour for XPath functions, with one execute overload for each count of zero to three
 * arguments and one taking a vector. The vector form passes its arguments to the overload of
 * matching size. An overload that a derived class does not override ends in generalError, which
 * reports the function's own message and throws.
 */
#include "kestro/xpath/Function.hpp"

#include "kestro/foundation/KestroXPathException.hpp"
#include "kestro/xpath/XPathExecutionContext.hpp"

#include <new>

namespace kestro {

Function::~Function() = default;

XObjectPtr Function::execute(XPathExecutionContext &executionContext, KestroNode *context,
                             XObjectPtr, XObjectPtr, XObjectPtr, const Locator *locator) const {
  generalError(executionContext, context, locator);
}

XObjectPtr Function::execute(XPathExecutionContext &executionContext, KestroNode *context,
                             XObjectPtr, XObjectPtr, const Locator *locator) const {
  generalError(executionContext, context, locator);
}

XObjectPtr Function::execute(XPathExecutionContext &executionContext, KestroNode *context,
                             XObjectPtr, const Locator *locator) const {
  generalError(executionContext, context, locator);
}

XObjectPtr Function::execute(XPathExecutionContext &executionContext, KestroNode *context,
                             const Locator *locator) const {
  generalError(executionContext, context, locator);
}

XObjectPtr Function::execute(XPathExecutionContext &executionContext, KestroNode *context,
                             const XObjectArgVectorType &args, const Locator *locator) const {
  // The calls are virtual, so two arguments reach a derived class's two-argument override if it
  // has one. Four or more are an error unless the vector form itself is overridden.
  switch (args.size()) {
  case 0:
    return execute(executionContext, context, locator);
  case 1:
    return execute(executionContext, context, args[0], locator);
  case 2:
    return execute(executionContext, context, args[0], args[1], locator);
  case 3:
    return execute(executionContext, context, args[0], args[1], args[2], locator);
  default:
    generalError(executionContext, context, locator);
  }
}

void Function::destroy(const Function *function, MemoryManager &manager) noexcept {
  if (function == nullptr) {
    return;
  }
  // Destruction and release are separate steps because the memory belongs to the manager: pass the
  // one the function was allocated from, and do not use delete.
  function->~Function();
  manager.deallocate(const_cast<Function *>(function));
}

void Function::generalError(XPathExecutionContext &executionContext, const KestroNode *context,
                            const Locator *locator) const {
  XPathExecutionContext::GetCachedString guard(executionContext);
  KestroDOMString &message = guard.get();
  getError(message);
  executionContext.problem(ProblemListenerBase::eXPATH, ProblemListenerBase::eERROR, message,
                           locator, context);
  // The throw means this method never returns normally, which is why the execute overloads that
  // call it need no return value.
  throw KestroXPathException(message, message.getMemoryManager(), locator);
}

} // namespace kestro
