/*
 * Finds the nodes with the smallest number value by handing the search to ExtremeValue::find and
 * keeping the list it fills, not the number it returns.
 */
#include "kestro/extensions/KestroEXSLTFunctionLowest.hpp"

#include "kestro/extensions/ExtremeValue.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/FunctionResults.hpp"
#include "kestro/xpath/MutableNodeRefList.hpp"

namespace kestro {

using namespace functionresults;

XObjectPtr KestroEXSLTFunctionLowest::execute(XPathExecutionContext &executionContext,
                                              KestroNode *context, const XObjectArgVectorType &args,
                                              const Locator *locator) const {
  if (args.size() != 1) {
    generalError(executionContext, context, locator);
  }
  XPathExecutionContext::GetCachedNodeList result(executionContext);
  MutableNodeRefList &found = result.get();
  // The flag is the same false that KestroEXSLTFunctionMin passes, so both functions search for
  // the same extreme and a change to find() reaches both.
  ExtremeValue::find(executionContext, args[0]->nodeset(), false, &found);
  // The list is put in document order before the result is handed to the factory.
  found.sortInDocOrder(executionContext);
  return factoryOf(executionContext).createNodeSet(result);
}

Function *KestroEXSLTFunctionLowest::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

const KestroDOMString &KestroEXSLTFunctionLowest::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::EXSLTFunctionAcceptsOneArgument_1Param, u"lowest");
}

} // namespace kestro
