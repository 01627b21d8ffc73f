// The EXSLT dates-and-times module's date-time function.
#pragma once

#include "kestro/xpath/Function.hpp"

#include <ctime>

namespace kestro {

/// date:date-time(): the current local date and time with its zone offset.
class KestroEXSLTFunctionDateTime : public Function {
public:
  using Function::execute;
  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context,
                     const XObjectArgVectorType &args, const Locator *locator) const override;
  Function *clone(MemoryManager &manager) const override;

  /// Appends `when` as local time in the form CCYY-MM-DDThh:mm:ss followed by the
  /// zone: "Z" for UTC, otherwise the offset with its minutes ("+05:30"). False,
  /// with nothing appended, when the time cannot be converted.
  static bool format(std::time_t when, KestroDOMString &result);

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;
};

} // namespace kestro
