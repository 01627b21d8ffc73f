/*
 * Returns the namespace URI of the context node or of the first node in the argument. The argument
 * form picks its node and then calls the context form, so the lookup itself is written once.
 */
#include "kestro/xpath/FunctionNamespaceURI.hpp"

#include "kestro/xpath/FunctionResults.hpp"
#include "kestro/xpath/NodeRefListBase.hpp"

namespace kestro {

using namespace functionresults;

XObjectPtr FunctionNamespaceURI::execute(XPathExecutionContext &executionContext,
                                         KestroNode *context, const Locator *locator) const {
  // nullContextNode throws and does not return, so context can be dereferenced below.
  if (context == nullptr) {
    nullContextNode(executionContext, u"namespace-uri()", locator);
  }
  return factoryOf(executionContext)
      .createStringReference(DOMServices::getNamespaceOfNode(*context));
}

XObjectPtr FunctionNamespaceURI::execute(XPathExecutionContext &executionContext, KestroNode *,
                                         XObjectPtr arg1, const Locator *locator) const {
  const NodeRefListBase &nodes = arg1->nodeset();
  // An empty node set has no first node; the answer is the empty string, not an error.
  if (nodes.getLength() == 0) {
    return emptyString(executionContext);
  }
  return execute(executionContext, nodes.item(0), locator);
}

Function *FunctionNamespaceURI::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

const KestroDOMString &FunctionNamespaceURI::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::FunctionRequiresZeroOrOneArgument_1Param, u"namespace-uri()");
}

} // namespace kestro
