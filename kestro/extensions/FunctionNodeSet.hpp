// The library's nodeset() (also node-set()) extension function.
#pragma once

#include "kestro/xpath/Function.hpp"

namespace kestro {

/// nodeset(v): a result tree fragment, or a string when strings are converted, as a
/// node-set whose one node is the fragment (for a string, a fragment holding one
/// text node). Any other value is handed back unchanged, with a warning.
class FunctionNodeSet : public Function {
public:
  explicit FunctionNodeSet(bool convertString = true) : m_convertString(convertString) {}

  using Function::execute;
  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context,
                     const XObjectArgVectorType &args, const Locator *locator) const override;
  Function *clone(MemoryManager &manager) const override;

  bool getConvertString() const { return m_convertString; }

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;
  /// The warning for an argument that is neither a fragment nor a converted string.
  virtual const KestroDOMString &getInvalidArgumentTypeError(KestroDOMString &result) const;

private:
  bool m_convertString;
};

} // namespace kestro
