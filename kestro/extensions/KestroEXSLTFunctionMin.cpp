/*
 * Returns the smallest number value of a node-set, leaving the search to ExtremeValue::find, which
 * KestroEXSLTFunctionLowest uses as well.
 */
#include "kestro/extensions/KestroEXSLTFunctionMin.hpp"

#include "kestro/extensions/ExtremeValue.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/FunctionResults.hpp"
#include "kestro/xpath/NodeRefListBase.hpp"

namespace kestro {

using namespace functionresults;

XObjectPtr KestroEXSLTFunctionMin::execute(XPathExecutionContext &executionContext,
                                           KestroNode *context, const XObjectArgVectorType &args,
                                           const Locator *locator) const {
  if (args.size() != 1) {
    generalError(executionContext, context, locator);
  }
  // Only the value is wanted here, so no list is passed for the matching nodes; the false must
  // agree with the one in KestroEXSLTFunctionLowest, or the two would report different extremes.
  const double result = ExtremeValue::find(executionContext, args[0]->nodeset(), false, nullptr);
  return factoryOf(executionContext).createNumber(result);
}

Function *KestroEXSLTFunctionMin::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

const KestroDOMString &KestroEXSLTFunctionMin::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::EXSLTFunctionAcceptsOneArgument_1Param, u"min");
}

} // namespace kestro
