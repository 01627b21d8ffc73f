// The XSLT format-number() function.
#pragma once

#include "kestro/xpath/Function.hpp"

namespace kestro {

class FormatNumberFunctor;
class StylesheetRoot;

/// format-number(number, pattern, decimal-format-name?): the number written by the
/// pattern with the symbols of a decimal format. The function hands the call to the
/// execution context; a stylesheet execution context answers it with formatNumber()
/// below, which finds the decimal format and lets the installed FormatNumberFunctor
/// write the text (the library installs its own formatter by default).
class FunctionFormatNumber : public Function {
public:
  using Function::execute;

  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context, XObjectPtr arg1,
                     XObjectPtr arg2, const Locator *locator) const override;
  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context, XObjectPtr arg1,
                     XObjectPtr arg2, XObjectPtr arg3, const Locator *locator) const override;
  Function *clone(MemoryManager &manager) const override;

  /// Replaces `result` with `number` formatted by `pattern`. The symbols are those of
  /// the decimal format named `decimalFormatName` (a QName resolved with the
  /// context's prefix resolver; a name no format has is a warning and means the
  /// default format) or, when the name is null, of the default format; null symbols
  /// (no stylesheet, or no unnamed xsl:decimal-format) mean the XSLT defaults.
  /// With a functor, the functor writes the text. Without one, only NaN and the
  /// infinities are written by the symbols; any other number is its XPath string
  /// value, after a warning that pattern formatting is not available.
  static void formatNumber(XPathExecutionContext &executionContext, const StylesheetRoot *root,
                           const FormatNumberFunctor *functor, double number,
                           const KestroDOMString &pattern, const KestroDOMString *decimalFormatName,
                           KestroDOMString &result, const KestroNode *context,
                           const Locator *locator);

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;
};

} // namespace kestro
