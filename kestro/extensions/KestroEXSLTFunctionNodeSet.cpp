/*
 * Reuses the conversion inherited from FunctionNodeSet and replaces only the clone and two
 * messages.
 */
#include "kestro/extensions/KestroEXSLTFunctionNodeSet.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/FunctionResults.hpp"

namespace kestro {

using namespace functionresults;

Function *KestroEXSLTFunctionNodeSet::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

const KestroDOMString &KestroEXSLTFunctionNodeSet::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::EXSLTFunctionAcceptsOneArgument_1Param, u"node-set()");
}

// Kept apart from getError() because the fault differs: that one concerns the number of arguments,
// this one an argument of the wrong type.
const KestroDOMString &
KestroEXSLTFunctionNodeSet::getInvalidArgumentTypeError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::InvalidArgumentTypeInEXSLTFunction_1Param, u"node-set()");
}

} // namespace kestro
