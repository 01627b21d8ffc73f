// The EXSLT common module's node-set function.
#pragma once

#include "kestro/extensions/FunctionNodeSet.hpp"

namespace kestro {

/// exsl:node-set(v): as the library's nodeset(), with the EXSLT messages.
class KestroEXSLTFunctionNodeSet : public FunctionNodeSet {
public:
  Function *clone(MemoryManager &manager) const override;

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;
  const KestroDOMString &getInvalidArgumentTypeError(KestroDOMString &result) const override;
};

} // namespace kestro
