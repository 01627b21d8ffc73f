/*
 * Adds only a clone of the right type and the EXSLT argument-count message; how duplicates are
 * found and dropped is left entirely to FunctionDistinct.
 */
#include "kestro/extensions/KestroEXSLTFunctionDistinct.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/FunctionResults.hpp"

namespace kestro {

using namespace functionresults;

Function *KestroEXSLTFunctionDistinct::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

const KestroDOMString &KestroEXSLTFunctionDistinct::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::EXSLTFunctionAcceptsOneArgument_1Param, u"distinct()");
}

} // namespace kestro
