// The EXSLT sets module's intersection function.
#pragma once

#include "kestro/extensions/FunctionIntersection.hpp"

namespace kestro {

/// set:intersection(a, b): as the library's intersection().
class KestroEXSLTFunctionIntersection : public FunctionIntersection {
public:
  Function *clone(MemoryManager &manager) const override;

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;
};

} // namespace kestro
