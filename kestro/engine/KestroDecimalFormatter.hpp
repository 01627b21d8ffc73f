// The library's own format-number: the decimal-format pattern rules of XSLT 1.0.
#pragma once

#include "kestro/engine/FormatNumberFunctor.hpp"
#include "kestro/engine/KestroDecimalFormatSymbols.hpp"
#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/KestroVector.hpp"

#include <cstdint>

namespace kestro {

/// Writes numbers by the patterns of format-number (XSLT 1.0 §12.3, the pattern syntax
/// of the JDK 1.1 DecimalFormat class), in the localized notation the decimal format
/// gives: the pattern's digit, zero-digit, grouping-separator, decimal-separator,
/// percent, per-mille and pattern-separator characters are those of the symbols.
///
///   pattern    := subpattern (pattern-separator subpattern)?
///   subpattern := prefix? integer (decimal-separator fraction)? suffix?
///   integer    := digit* zero-digit* (with grouping separators among them)
///   fraction   := zero-digit* digit*
///
/// Prefix and suffix are literal text; a quote (') starts and ends quoted text, and two
/// quotes stand for one. One percent or per-mille sign in the prefix or suffix multiplies
/// the number by 100 or 1000. The size of the last group of the integer part is the
/// grouping size. The zeros give the minimum integer and fraction digits, the digits
/// the further fraction digits allowed; the integer part has no maximum. A negative
/// sub-pattern gives only the negative prefix and suffix; without one, negative numbers
/// are written as the minus sign followed by the positive form. As in the JDK, a
/// pattern without zero digits ("#.##") keeps one integer digit, and a number that
/// writes no digit at all is written as one zero.
///
/// The number's decimal value is its shortest round-trip digits; it is rounded to the
/// maximum fraction digits half to even (0.125 with "0.00" gives "0.12"). A number that
/// rounds to zero is written without a minus sign. NaN is the symbols' NaN text alone;
/// the infinities are the symbols' infinity text between the prefix and suffix of their
/// sign.
///
/// compile() and format() are pure. The functor (the library's default format-number
/// hook) keeps a small cache of compiled patterns, so it is thread-compatible: one
/// instance serves one execution context, one thread at a time, like the context.
class KestroDecimalFormatter : public FormatNumberFunctor {
public:
  using size_type = KestroDOMString::size_type;

  enum ePatternError {
    eNoError = 0,
    eMultipleDecimalSeparators,
    eMultiplePatternSeparators,
    eMultiplePercentSigns,
    /// A zero digit after an optional digit in the fraction ("0.#0"), or an optional
    /// digit after a zero digit in the integer part ("0#").
    eDigitOrder,
    /// A grouping separator that ends the integer part or stands in the fraction.
    eGroupingSeparatorPosition,
    /// A digit or separator character of the number after the suffix has begun.
    eSpecialCharacterInSuffix,
    eUnterminatedQuote
  };

  /// Fraction digits allowed by the empty pattern, which writes every digit.
  static constexpr size_type s_unlimitedFractionDigits = 1000;

  /// A pattern read against one symbol set.
  struct CompiledPattern {
    explicit CompiledPattern(MemoryManager &manager);
    CompiledPattern(const CompiledPattern &other, MemoryManager &manager);

    KestroDOMString positivePrefix;
    KestroDOMString positiveSuffix;
    KestroDOMString negativePrefix;
    KestroDOMString negativeSuffix;
    bool hasNegativeSubpattern = false;
    size_type minimumIntegerDigits = 1;
    size_type minimumFractionDigits = 0;
    size_type maximumFractionDigits = 0;
    /// 0: no grouping.
    size_type groupingSize = 0;
    /// The number is multiplied by 10 to this power (0, 2 for percent, 3 for per mille).
    int multiplierExponent = 0;
    bool decimalSeparatorAlwaysShown = false;
  };

  /// Reads `pattern` by `symbols` into `result`; on an error `result` is unspecified.
  static ePatternError compile(const KestroDOMString &pattern,
                               const KestroDecimalFormatSymbols &symbols, CompiledPattern &result);

  /// Appends `number` written by `pattern` and `symbols` to `result`.
  static void format(double number, const CompiledPattern &pattern,
                     const KestroDecimalFormatSymbols &symbols, KestroDOMString &result);

  /// The text of a pattern error: "The call to 'format-number()' failed. pattern =
  /// '<pattern>': <reason>.", into `result` (replacing its contents).
  static KestroDOMString &getErrorMessage(ePatternError error, const KestroDOMString &pattern,
                                          KestroDOMString &result);

  explicit KestroDecimalFormatter(MemoryManager &manager);
  ~KestroDecimalFormatter() override;

  /// Compiles (or finds in the cache) and formats; a malformed pattern is reported as
  /// an XSLT error through the context, which throws.
  void operator()(XPathExecutionContext &executionContext, double number,
                  const KestroDOMString &pattern, const KestroDecimalFormatSymbols *symbols,
                  KestroDOMString &result, const KestroNode *context,
                  const Locator *locator) const override;

  MemoryManager &getMemoryManager() const noexcept { return m_memoryManager; }

private:
  struct CacheEntry;

  /// The compiled form of (pattern, symbols), from the cache or compiled into it; null
  /// with `error` set when the pattern is malformed.
  const CompiledPattern *findOrCompile(const KestroDOMString &pattern,
                                       const KestroDecimalFormatSymbols &symbols,
                                       ePatternError &error) const;

  static constexpr std::size_t s_cacheSize = 8;

  MemoryManager &m_memoryManager;
  KestroDecimalFormatSymbols m_defaultSymbols;
  mutable KestroVector<CacheEntry *> m_cache;
  mutable std::size_t m_nextVictim = 0;
};

} // namespace kestro
