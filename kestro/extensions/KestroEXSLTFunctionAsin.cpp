/*
 * Computes the arc sine, in radians, of one argument converted to a number. Values outside -1 to 1
 * have no arc sine, and std::asin answers NaN for them, which becomes the XPath result.
 */
#include "kestro/extensions/KestroEXSLTFunctionAsin.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/FunctionResults.hpp"

#include <cmath>

namespace kestro {

using namespace functionresults;

XObjectPtr KestroEXSLTFunctionAsin::execute(XPathExecutionContext &executionContext,
                                            KestroNode *context, const XObjectArgVectorType &args,
                                            const Locator *locator) const {
  // This test must stay ahead of the conversion, which reads args[0] unconditionally.
  if (args.size() != 1) {
    generalError(executionContext, context, locator);
  }
  return factoryOf(executionContext).createNumber(std::asin(args[0]->num(executionContext)));
}

Function *KestroEXSLTFunctionAsin::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

const KestroDOMString &KestroEXSLTFunctionAsin::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::EXSLTFunctionAcceptsOneArgument_1Param, u"asin");
}

} // namespace kestro
