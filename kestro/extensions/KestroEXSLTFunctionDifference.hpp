// The EXSLT sets module's difference function.
#pragma once

#include "kestro/extensions/FunctionDifference.hpp"

namespace kestro {

/// set:difference(a, b): as the library's difference().
class KestroEXSLTFunctionDifference : public FunctionDifference {
public:
  Function *clone(MemoryManager &manager) const override;

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;
};

} // namespace kestro
