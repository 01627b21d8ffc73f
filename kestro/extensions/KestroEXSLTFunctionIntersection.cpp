/*
 * Supplies the clone and the EXSLT argument-count message for the inherited intersection; the
 * nodes themselves are selected by FunctionIntersection, which this class leaves as it is.
 */
#include "kestro/extensions/KestroEXSLTFunctionIntersection.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/FunctionResults.hpp"

namespace kestro {

using namespace functionresults;

Function *KestroEXSLTFunctionIntersection::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

const KestroDOMString &KestroEXSLTFunctionIntersection::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::EXSLTFunctionAcceptsTwoArguments_1Param, u"intersection()");
}

} // namespace kestro
