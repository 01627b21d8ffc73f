// The EXSLT common module's object-type function.
#pragma once

#include "kestro/foundation/KestroMemMgrs.hpp"
#include "kestro/xpath/Function.hpp"

namespace kestro {

/// exsl:object-type(v): "boolean", "number", "string", "node-set", "RTF" or
/// "external". The result refers to the function's own copy of the name, so the
/// function object must outlive the values it returns (installed clones do).
class KestroEXSLTFunctionObjectType : public Function {
public:
  explicit KestroEXSLTFunctionObjectType(MemoryManager &manager = KestroMemMgrs::getDefault());
  /// Leaves the names empty; clone() always builds the full form.
  KestroEXSLTFunctionObjectType(MemoryManager &manager, int);
  KestroEXSLTFunctionObjectType(const KestroEXSLTFunctionObjectType &) = delete;
  ~KestroEXSLTFunctionObjectType() override;

  using Function::execute;
  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context,
                     const XObjectArgVectorType &args, const Locator *locator) const override;
  Function *clone(MemoryManager &manager) const override;

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;

private:
  const KestroDOMString m_boolean;
  const KestroDOMString m_external;
  const KestroDOMString m_nodeSet;
  const KestroDOMString m_number;
  const KestroDOMString m_resultTreeFragment;
  const KestroDOMString m_string;
};

} // namespace kestro
