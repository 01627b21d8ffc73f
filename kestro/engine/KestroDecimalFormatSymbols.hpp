// The symbols of one xsl:decimal-format.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"

namespace kestro {

/// The characters and strings that a decimal format gives the pattern characters of
/// format-number and the text it writes: one set per xsl:decimal-format, starting from
/// the XSLT 1.0 defaults ("." decimal separator, "#" digit, "," grouping separator,
/// "Infinity", "-" minus sign, "NaN", ";" pattern separator, "%" percent, U+2030 per
/// mille, "0" zero digit). The currency symbols ("$", empty international symbol, "."
/// monetary separator) are kept for completeness; no stylesheet attribute sets them.
///
/// Strings are bound to the memory manager given at construction. Two sets are equal
/// when every field is equal (strings by content).
class KestroDecimalFormatSymbols {
public:
  explicit KestroDecimalFormatSymbols(MemoryManager &manager);
  KestroDecimalFormatSymbols(const KestroDecimalFormatSymbols &source, MemoryManager &manager);
  KestroDecimalFormatSymbols(const KestroDecimalFormatSymbols &source);
  KestroDecimalFormatSymbols &operator=(const KestroDecimalFormatSymbols &other);
  ~KestroDecimalFormatSymbols();

  bool operator==(const KestroDecimalFormatSymbols &other) const;
  bool operator!=(const KestroDecimalFormatSymbols &other) const { return !(*this == other); }

  const KestroDOMString &getCurrencySymbol() const noexcept { return m_currencySymbol; }
  KestroDOMChar getDecimalSeparator() const noexcept { return m_decimalSeparator; }
  KestroDOMChar getDigit() const noexcept { return m_digit; }
  KestroDOMChar getGroupingSeparator() const noexcept { return m_groupingSeparator; }
  const KestroDOMString &getInfinity() const noexcept { return m_infinity; }
  const KestroDOMString &getInternationalCurrencySymbol() const noexcept {
    return m_internationalCurrencySymbol;
  }
  KestroDOMChar getMinusSign() const noexcept { return m_minusSign; }
  KestroDOMChar getMonetaryDecimalSeparator() const noexcept { return m_monetaryDecimalSeparator; }
  const KestroDOMString &getNaN() const noexcept { return m_NaN; }
  KestroDOMChar getPatternSeparator() const noexcept { return m_patternSeparator; }
  KestroDOMChar getPercent() const noexcept { return m_percent; }
  KestroDOMChar getPerMill() const noexcept { return m_perMill; }
  KestroDOMChar getZeroDigit() const noexcept { return m_zeroDigit; }

  void setCurrencySymbol(const KestroDOMString &value) { m_currencySymbol = value; }
  void setCurrencySymbol(const KestroDOMChar *value) { assignText(m_currencySymbol, value); }
  void setDecimalSeparator(KestroDOMChar value) noexcept { m_decimalSeparator = value; }
  void setDigit(KestroDOMChar value) noexcept { m_digit = value; }
  void setGroupingSeparator(KestroDOMChar value) noexcept { m_groupingSeparator = value; }
  void setInfinity(const KestroDOMString &value) { m_infinity = value; }
  void setInfinity(const KestroDOMChar *value) { assignText(m_infinity, value); }
  void setInternationalCurrencySymbol(const KestroDOMString &value) {
    m_internationalCurrencySymbol = value;
  }
  void setInternationalCurrencySymbol(const KestroDOMChar *value) {
    assignText(m_internationalCurrencySymbol, value);
  }
  void setMinusSign(KestroDOMChar value) noexcept { m_minusSign = value; }
  void setMonetaryDecimalSeparator(KestroDOMChar value) noexcept {
    m_monetaryDecimalSeparator = value;
  }
  void setNaN(const KestroDOMString &value) { m_NaN = value; }
  void setNaN(const KestroDOMChar *value) { assignText(m_NaN, value); }
  void setPatternSeparator(KestroDOMChar value) noexcept { m_patternSeparator = value; }
  void setPercent(KestroDOMChar value) noexcept { m_percent = value; }
  void setPerMill(KestroDOMChar value) noexcept { m_perMill = value; }
  void setZeroDigit(KestroDOMChar value) noexcept { m_zeroDigit = value; }

  MemoryManager &getMemoryManager() const noexcept { return m_NaN.getMemoryManager(); }

private:
  /// A null text sets the empty string.
  static void assignText(KestroDOMString &target, const KestroDOMChar *value);

  KestroDOMString m_currencySymbol;
  KestroDOMChar m_decimalSeparator;
  KestroDOMChar m_digit;
  KestroDOMChar m_groupingSeparator;
  KestroDOMString m_infinity;
  KestroDOMString m_internationalCurrencySymbol;
  KestroDOMChar m_minusSign;
  KestroDOMChar m_monetaryDecimalSeparator;
  KestroDOMString m_NaN;
  KestroDOMChar m_patternSeparator;
  KestroDOMChar m_percent;
  KestroDOMChar m_perMill;
  KestroDOMChar m_zeroDigit;
};

} // namespace kestro
