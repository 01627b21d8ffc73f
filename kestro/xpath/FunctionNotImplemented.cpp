/*
 * Overrides no execute form, so each call falls through to the base's defaults, which report the
 * message built here around m_name.
 */
#include "kestro/xpath/FunctionNotImplemented.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"

namespace kestro {

Function *FunctionNotImplemented::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

const KestroDOMString &FunctionNotImplemented::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(result, KestroMessages::FunctionNotImplemented_1Param,
                                         m_name);
}

} // namespace kestro
