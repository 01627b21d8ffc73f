#include "kestro/extensions/KestroEXSLTFunctionEvaluate.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/foundation/XSLException.hpp"
#include "kestro/xpath/FunctionResults.hpp"

namespace kestro {

using namespace functionresults;

XObjectPtr KestroEXSLTFunctionEvaluate::execute(XPathExecutionContext &executionContext,
                                                KestroNode *context,
                                                const XObjectArgVectorType &args,
                                                const Locator *locator) const {
  // Every failure of the evaluated text, the argument count included, ends in an
  // empty node-set: EXSLT asks for one where the library's evaluate() fails.
  try {
    if (args.size() != 1) {
      generalError(executionContext, context, locator);
    }
    return evaluateArgument(executionContext, context, args[0], locator);
  } catch (const XSLException &) {
    return factoryOf(executionContext).createNodeSet(static_cast<KestroNode *>(nullptr));
  }
}

Function *KestroEXSLTFunctionEvaluate::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

const KestroDOMString &KestroEXSLTFunctionEvaluate::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::EXSLTFunctionAcceptsOneArgument_1Param, u"evaluate");
}

} // namespace kestro
