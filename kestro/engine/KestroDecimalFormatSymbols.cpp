/*
 * Gives one symbol set its defaults, its copies and its comparison. The default constructor, the
 * copy with a manager, the assignment and operator== each go through the whole list of fields by
 * hand, so a new field has to be added in all of them. KestroDecimalFormatter relies on this: its
 * cache keeps a copied set beside each compiled pattern and finds it again with operator==.
 */
#include "kestro/engine/KestroDecimalFormatSymbols.hpp"

#include "kestro/foundation/KestroUnicode.hpp"

namespace kestro {

// m_internationalCurrencySymbol takes only the manager and so starts empty. m_NaN matters beyond
// its text, as getMemoryManager() reads the set's manager from it.
KestroDecimalFormatSymbols::KestroDecimalFormatSymbols(MemoryManager &manager)
    : m_currencySymbol(u"$", manager), m_decimalSeparator(KestroUnicode::charFullStop),
      m_digit(KestroUnicode::charNumberSign), m_groupingSeparator(KestroUnicode::charComma),
      m_infinity(u"Infinity", manager), m_internationalCurrencySymbol(manager),
      m_minusSign(KestroUnicode::charHyphenMinus),
      m_monetaryDecimalSeparator(KestroUnicode::charFullStop), m_NaN(u"NaN", manager),
      m_patternSeparator(KestroUnicode::charSemicolon), m_percent(KestroUnicode::charPercentSign),
      m_perMill(KestroUnicode::charPerMilleSign), m_zeroDigit(u'0') {}

// The strings are rebuilt on the given manager, so the copy does not depend on the manager of the
// source.
KestroDecimalFormatSymbols::KestroDecimalFormatSymbols(const KestroDecimalFormatSymbols &source,
                                                       MemoryManager &manager)
    : m_currencySymbol(source.m_currencySymbol, manager),
      m_decimalSeparator(source.m_decimalSeparator), m_digit(source.m_digit),
      m_groupingSeparator(source.m_groupingSeparator), m_infinity(source.m_infinity, manager),
      m_internationalCurrencySymbol(source.m_internationalCurrencySymbol, manager),
      m_minusSign(source.m_minusSign),
      m_monetaryDecimalSeparator(source.m_monetaryDecimalSeparator), m_NaN(source.m_NaN, manager),
      m_patternSeparator(source.m_patternSeparator), m_percent(source.m_percent),
      m_perMill(source.m_perMill), m_zeroDigit(source.m_zeroDigit) {}

// Without a manager named, the copy lives where the source does, not on the default
// manager the string's own copy constructor would pick.
KestroDecimalFormatSymbols::KestroDecimalFormatSymbols(const KestroDecimalFormatSymbols &source)
    : KestroDecimalFormatSymbols(source, source.getMemoryManager()) {}

KestroDecimalFormatSymbols &
KestroDecimalFormatSymbols::operator=(const KestroDecimalFormatSymbols &other) {
  // Assigning a set to itself changes nothing, so the strings are not copied onto themselves.
  if (this == &other) {
    return *this;
  }
  m_currencySymbol = other.m_currencySymbol;
  m_decimalSeparator = other.m_decimalSeparator;
  m_digit = other.m_digit;
  m_groupingSeparator = other.m_groupingSeparator;
  m_infinity = other.m_infinity;
  m_internationalCurrencySymbol = other.m_internationalCurrencySymbol;
  m_minusSign = other.m_minusSign;
  m_monetaryDecimalSeparator = other.m_monetaryDecimalSeparator;
  m_NaN = other.m_NaN;
  m_patternSeparator = other.m_patternSeparator;
  m_percent = other.m_percent;
  m_perMill = other.m_perMill;
  m_zeroDigit = other.m_zeroDigit;
  return *this;
}

KestroDecimalFormatSymbols::~KestroDecimalFormatSymbols() = default;

// A field left out here would let two different sets count as equal, and a formatter could then
// reuse a pattern compiled for other symbols. In "#0", for example, "#" is an optional digit under
// the default set but a literal prefix when the digit symbol is another character.
bool KestroDecimalFormatSymbols::operator==(const KestroDecimalFormatSymbols &other) const {
  return KestroDOMString::equals(m_currencySymbol, other.m_currencySymbol) &&
         m_decimalSeparator == other.m_decimalSeparator && m_digit == other.m_digit &&
         m_groupingSeparator == other.m_groupingSeparator &&
         KestroDOMString::equals(m_infinity, other.m_infinity) &&
         KestroDOMString::equals(m_internationalCurrencySymbol,
                                 other.m_internationalCurrencySymbol) &&
         m_minusSign == other.m_minusSign &&
         m_monetaryDecimalSeparator == other.m_monetaryDecimalSeparator &&
         KestroDOMString::equals(m_NaN, other.m_NaN) &&
         m_patternSeparator == other.m_patternSeparator && m_percent == other.m_percent &&
         m_perMill == other.m_perMill && m_zeroDigit == other.m_zeroDigit;
}

// The assignment from a character pointer needs a terminated text, so null is turned into an empty
// string before it is reached.
void KestroDecimalFormatSymbols::assignText(KestroDOMString &target, const KestroDOMChar *value) {
  if (value == nullptr) {
    target.clear();
    return;
  }
  target = value;
}

} // namespace kestro
