// The hook through which format-number writes a number by a pattern.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/KestroLocator.hpp"

namespace kestro {

class KestroDecimalFormatSymbols;
class KestroNode;
class XPathExecutionContext;

/// Formats the number of a format-number call by its pattern. The stylesheet execution
/// context calls the installed functor instead of its own fallback (which writes only
/// NaN and the infinities by the symbols); the library installs its own formatter,
/// KestroDecimalFormatter, and a host may install another or none.
///
/// The call gets the execution context (for problem reports and its memory manager),
/// the number, the pattern, the decimal-format symbols (null when the stylesheet
/// declares no decimal format, meaning the defaults), the string to append the text to,
/// and the node and locator of the call for reports. A problem of classification error
/// reported through the context ends the call by exception.
class FormatNumberFunctor {
public:
  FormatNumberFunctor() = default;
  virtual ~FormatNumberFunctor();

  FormatNumberFunctor(const FormatNumberFunctor &) = delete;
  FormatNumberFunctor &operator=(const FormatNumberFunctor &) = delete;

  virtual void operator()(XPathExecutionContext &executionContext, double number,
                          const KestroDOMString &pattern, const KestroDecimalFormatSymbols *symbols,
                          KestroDOMString &result, const KestroNode *context,
                          const Locator *locator) const = 0;
};

} // namespace kestro
