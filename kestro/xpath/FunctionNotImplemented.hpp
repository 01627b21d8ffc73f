// The placeholder in the function table for a name with no function of its own.
#pragma once

#include "kestro/xpath/Function.hpp"

namespace kestro {

/// Stands in a table slot whose function is evaluated elsewhere (the functions the
/// compiler turns into op codes) or installed later (the XSLT functions). Every
/// call of it fails, naming the function.
class FunctionNotImplemented : public Function {
public:
  /// `name` is terminated and must outlive the object (the table's names do).
  explicit FunctionNotImplemented(const KestroDOMChar *name) : m_name(name) {}

  Function *clone(MemoryManager &manager) const override;

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;

private:
  const KestroDOMChar *m_name;
};

} // namespace kestro
