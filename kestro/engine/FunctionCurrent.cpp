/*
 * Implements the XSLT current() function by wrapping the execution context's current node in a
 * node set. The node argument of execute is ignored because, inside a predicate, the context node
 * can differ from the current node that current() must return.
 */
#include "kestro/engine/FunctionCurrent.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/XObjectFactory.hpp"
#include "kestro/xpath/XPathExecutionContext.hpp"

namespace kestro {

XObjectPtr FunctionCurrent::execute(XPathExecutionContext &executionContext, KestroNode *,
                                    const Locator *) const {
  return executionContext.getXObjectFactory()->createNodeSet(executionContext.getCurrentNode());
}

Function *FunctionCurrent::clone(MemoryManager &manager) const { return cloneAs(*this, manager); }

const KestroDOMString &FunctionCurrent::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(result, KestroMessages::FunctionAcceptsNoArguments_1Param,
                                         u"current()");
}

} // namespace kestro
