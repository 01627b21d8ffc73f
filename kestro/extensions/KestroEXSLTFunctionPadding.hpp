// The EXSLT strings module's padding function.
#pragma once

#include "kestro/foundation/KestroMemMgrs.hpp"
#include "kestro/xpath/Function.hpp"

namespace kestro {

/// str:padding(length, chars?): a string of the given length made of copies of chars.
class KestroEXSLTFunctionPadding : public Function {
public:
  /// The longest padding made; a longer one asked for is an error, not an allocation.
  static constexpr KestroDOMString::size_type s_maxLength = 16777216;

  explicit KestroEXSLTFunctionPadding(MemoryManager &manager = KestroMemMgrs::getDefault());
  /// Leaves the default padding empty; clone() always builds the full form.
  KestroEXSLTFunctionPadding(MemoryManager &manager, int);
  KestroEXSLTFunctionPadding(const KestroEXSLTFunctionPadding &) = delete;
  ~KestroEXSLTFunctionPadding() override;

  using Function::execute;
  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context,
                     const XObjectArgVectorType &args, const Locator *locator) const override;
  Function *clone(MemoryManager &manager) const override;

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;

private:
  const KestroDOMString m_space;
};

} // namespace kestro
