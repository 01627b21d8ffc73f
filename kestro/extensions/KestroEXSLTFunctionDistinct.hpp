// The EXSLT sets module's distinct function.
#pragma once

#include "kestro/extensions/FunctionDistinct.hpp"

namespace kestro {

/// set:distinct(a): as the library's distinct().
class KestroEXSLTFunctionDistinct : public FunctionDistinct {
public:
  Function *clone(MemoryManager &manager) const override;

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;
};

} // namespace kestro
