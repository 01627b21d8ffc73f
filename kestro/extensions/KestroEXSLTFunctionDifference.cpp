/*
 * Gives the inherited set difference its own clone and its own argument-count message; the
 * computation stays in FunctionDifference, so a change to the result belongs there.
 */
#include "kestro/extensions/KestroEXSLTFunctionDifference.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/FunctionResults.hpp"

namespace kestro {

using namespace functionresults;

Function *KestroEXSLTFunctionDifference::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

const KestroDOMString &KestroEXSLTFunctionDifference::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::EXSLTFunctionAcceptsTwoArguments_1Param, u"difference()");
}

} // namespace kestro
