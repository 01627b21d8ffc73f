/*
 * Joins the string values of the nodes in one node-set argument, in the order of the list. Unlike
 * the core XPath concat, it takes a single node-set instead of several strings.
 */
#include "kestro/extensions/KestroEXSLTFunctionConcat.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/FunctionResults.hpp"
#include "kestro/xpath/NodeRefListBase.hpp"

namespace kestro {

using namespace functionresults;

XObjectPtr KestroEXSLTFunctionConcat::execute(XPathExecutionContext &executionContext,
                                              KestroNode *context, const XObjectArgVectorType &args,
                                              const Locator *locator) const {
  if (args.size() != 1) {
    generalError(executionContext, context, locator);
  }
  const NodeRefListBase &nodes = args[0]->nodeset();
  XPathExecutionContext::GetCachedString result(executionContext);
  for (NodeRefListBase::size_type i = 0; i < nodes.getLength(); ++i) {
    // Each call adds to the same buffer and no separator is put between the values, so nodes with
    // "ab" and "c" give "abc". An empty node-set leaves the buffer empty.
    XObject::string(*nodes.item(i), executionContext, result.get());
  }
  return takeString(executionContext, result);
}

Function *KestroEXSLTFunctionConcat::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

const KestroDOMString &KestroEXSLTFunctionConcat::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::EXSLTFunctionAcceptsOneArgument_1Param, u"concat()");
}

} // namespace kestro
