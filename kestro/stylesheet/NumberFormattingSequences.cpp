/*
 * Turns one whole number into text in one of four ways: letters of an alphabet, Roman numerals,
 * Greek numerals or the decimal digits of a chosen family. The writers do not call one another;
 * each appends to the caller's string, so text already there stays in front. Letters come from the
 * constant tables below or, for Roman numerals, from DecimalToRoman. The decimal writer borrows
 * the caller's formatter with its grouping flag off, then pads, groups and maps the digits itself.
 */
#include "kestro/stylesheet/NumberFormattingSequences.hpp"

#include "kestro/stylesheet/DecimalToRoman.hpp"
#include "kestro/stylesheet/KestroNumberFormat.hpp"
#include "kestro/stylesheet/NumberFormattingCharacters.hpp"
#include "kestro/stylesheet/NumberFormattingInteger.hpp"

#include <algorithm>

namespace kestro {

const KestroDOMChar NumberFormattingSequences::s_latinAlphabet[] = u"ZABCDEFGHIJKLMNOPQRSTUVWXY";
// Leaves out the terminating zero, so remainders 0 to 25 cover the table exactly.
const NumberFormattingSequences::size_type NumberFormattingSequences::s_latinAlphabetLength = 26;

const KestroDOMChar NumberFormattingSequences::s_greekAlphabet[] = {
    0x03C9, 0x03B1, 0x03B2, 0x03B3, 0x03B4, 0x03B5, 0x03B6, 0x03B7, 0x03B8,
    0x03B9, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BE, 0x03BF, 0x03C0, 0x03C1,
    0x03C2, 0x03C3, 0x03C4, 0x03C5, 0x03C6, 0x03C7, 0x03C8, 0};
const NumberFormattingSequences::size_type NumberFormattingSequences::s_greekAlphabetLength = 25;

// Entry digit - 1 holds the letter for a digit: 500 is s_greekHundreds[4], U+03C6. The letters for
// 6, 90 and 900 lie outside the run of the alphabet, hence tables in place of arithmetic.
const KestroDOMChar NumberFormattingSequences::s_greekHundreds[] = {
    0x03C1, 0x03C2, 0x03C4, 0x03C5, 0x03C6, 0x03C7, 0x03C8, 0x03C9, 0x03E1, 0};
const KestroDOMChar NumberFormattingSequences::s_greekTens[] = {
    0x03B9, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BE, 0x03BF, 0x03C0, 0x03DF, 0};
const KestroDOMChar NumberFormattingSequences::s_greekUnits[] = {
    0x03B1, 0x03B2, 0x03B3, 0x03B4, 0x03B5, 0x03DB, 0x03B6, 0x03B7, 0x03B8, 0};

namespace {

// Touches A to Z alone, so Greek letters pass through, and begins at `start` so that earlier text
// in the string keeps its case.
void lowerAsciiFrom(KestroDOMString &text, KestroDOMString::size_type start) {
  for (KestroDOMString::size_type index = start; index < text.length(); ++index) {
    if (text[index] >= u'A' && text[index] <= u'Z') {
      text[index] = static_cast<KestroDOMChar>(text[index] + (u'a' - u'A'));
    }
  }
}

// Puts back the formatter's grouping flag when the decimal writer is done with it.
class GroupingOffGuard {
public:
  // The flag is read before the body clears it, and the destructor restores it even when format()
  // throws.
  explicit GroupingOffGuard(KestroNumberFormat &formatter)
      : m_formatter(formatter), m_used(formatter.isGroupingUsed()) {
    m_formatter.setGroupingUsed(false);
  }
  ~GroupingOffGuard() { m_formatter.setGroupingUsed(m_used); }
  GroupingOffGuard(const GroupingOffGuard &) = delete;
  GroupingOffGuard &operator=(const GroupingOffGuard &) = delete;

  bool wasUsed() const noexcept { return m_used; }

private:
  KestroNumberFormat &m_formatter;
  bool m_used;
};

} // namespace

void NumberFormattingSequences::appendAlphabetic(const NumberFormattingInteger &number,
                                                 const KestroDOMChar *alphabet, size_type size,
                                                 bool lowerCase, KestroDOMString &result) {
  const size_type start = result.length();
  NumberFormattingInteger rest(number);
  // Letters come out least significant first and are reversed in place afterwards.
  while (!rest.isZero()) {
    // divide() leaves the quotient in `rest`. For 52 and 26 letters: remainder 0 gives Z and the
    // quotient 2 drops to 1, then remainder 1 gives A, and reversing yields "AZ".
    const std::uint32_t remainder = rest.divide(static_cast<std::uint32_t>(size));
    result.push_back(alphabet[remainder]);
    if (remainder == 0) {
      // alphabet[0] stands for the digit `size`, so the quotient gives one back.
      rest.decrement();
    }
  }
  std::reverse(result.begin() + start, result.end());
  if (lowerCase) {
    lowerAsciiFrom(result, start);
  }
}

void NumberFormattingSequences::appendRoman(const NumberFormattingInteger &number, bool lowerCase,
                                            KestroDOMString &result) {
  if (number.isZero()) {
    result.push_back(u'0');
    return;
  }
  // The 64-bit test comes first, so value() is read just for a number that fits; the later cast to
  // unsigned int then loses nothing.
  if (!number.fitsIn64Bits() || number.value() > DecimalToRoman::s_maxRomanValue) {
    result.append(u"#error");
    return;
  }
  const size_type start = result.length();
  auto rest = static_cast<unsigned int>(number.value());
  for (std::size_t row = 0; row < DecimalToRoman::s_romanConvertTableSize && rest != 0; ++row) {
    const DecimalToRoman &entry = DecimalToRoman::s_romanConvertTable[row];
    // A row's m_postValue may be taken several times, its m_preValue at most once. This greedy
    // walk needs the rows to run from large values to small.
    while (rest >= entry.m_postValue) {
      result.append(entry.m_postLetter);
      rest -= entry.m_postValue;
    }
    if (rest >= entry.m_preValue) {
      result.append(entry.m_preLetter);
      rest -= entry.m_preValue;
    }
  }
  if (lowerCase) {
    lowerAsciiFrom(result, start);
  }
}

void NumberFormattingSequences::appendGreekTraditional(const NumberFormattingInteger &number,
                                                       KestroDOMString &result) {
  static const KestroDOMChar *const letters[] = {s_greekHundreds, s_greekTens, s_greekUnits};
  const KestroDOMString &digits = number.digits();
  const size_type length = digits.length();
  for (size_type index = 0; index < length; ++index) {
    const int digit = digits[index] - u'0';
    if (digit == 0) {
      continue;
    }
    // Counted from the right. In 1500 the 1 is at position 3, giving one thousands sign and the
    // units letter α; the 5 at position 2 gives the hundreds letter φ.
    const size_type position = length - 1 - index;
    const size_type thousands = position / 3;
    const std::size_t place = 2 - position % 3;
    result.append(thousands, s_greekThousandsSign);
    result.push_back(letters[place][digit - 1]);
  }
}

void NumberFormattingSequences::appendDecimal(const NumberFormattingInteger &number, char32_t zero,
                                              size_type width, KestroNumberFormat &formatter,
                                              KestroDOMString &result) {
  MemoryManager &manager = formatter.getMemoryManager();
  KestroDOMString plain(manager);
  bool grouping = false;
  {
    // With grouping off, `plain` holds no separators that would be counted as digits when the
    // padding is worked out.
    const GroupingOffGuard guard(formatter);
    grouping = guard.wasUsed();
    if (number.fitsIn64Bits()) {
      formatter.format(static_cast<unsigned long long>(number.value()), plain);
    } else {
      plain = number.digits();
    }
  }
  const size_type digitCount = plain.length();
  const size_type padding = width > digitCount ? width - digitCount : 0;
  const size_type total = padding + digitCount;
  const unsigned long size = formatter.getGroupingSize();
  const KestroDOMString &separator = formatter.getGroupingSeparator();
  const bool grouped = grouping && size != 0 && !separator.empty();
  for (size_type index = 0; index < total; ++index) {
    // total - index is the number of digits still to write: 1234567 in threes breaks at index 1
    // and 4. Index 0 is left out, or 123456 would begin with a separator.
    if (grouped && index != 0 && (total - index) % size == 0) {
      result.append(separator);
    }
    const KestroDOMChar unit = index < padding ? u'0' : plain[index - padding];
    if (unit >= u'0' && unit <= u'9') {
      // Relies on the ten digits of a family being consecutive: 7 with zero U+0660 becomes U+0667.
      NumberFormattingCharacters::appendCodePoint(zero + (unit - u'0'), result);
    } else {
      result.push_back(unit);
    }
  }
}

} // namespace kestro
