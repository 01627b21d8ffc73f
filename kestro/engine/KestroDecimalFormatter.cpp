/*
 * Turns a format-number pattern into digit limits and affixes, and writes doubles by them.
 * compile() reads each sub-pattern with readSubpattern(), and settleDigits() converts the counts
 * of the positive one into a CompiledPattern. format() takes the shortest decimal digits of the
 * number, shifts the point for percent or per mille, rounds, and only then lays out the text.
 * operator() ties both together through findOrCompile(), which keeps compiled patterns in a
 * bounded cache keyed by pattern text and symbols. Pattern errors travel as ePatternError codes
 * until operator() reports and throws.
 */
#include "kestro/engine/KestroDecimalFormatter.hpp"

#include "kestro/foundation/DoubleSupport.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/foundation/KestroUnicode.hpp"
#include "kestro/foundation/ProblemListenerBase.hpp"
#include "kestro/foundation/XSLTProcessorException.hpp"
#include "kestro/xpath/XPathExecutionContext.hpp"

#include <charconv>
#include <cmath>
#include <new>

namespace kestro {

namespace {

constexpr KestroDOMChar s_quote = KestroUnicode::charApostrophe;

/// The state of one sub-pattern while it is read; the counts are those of the JDK
/// reading, from which the digit limits follow.
struct SubpatternReader {
  explicit SubpatternReader(MemoryManager &manager) : prefix(manager), suffix(manager) {}

  enum ePhase { ePrefix, eNumber, eSuffix };

  KestroDOMString prefix;
  KestroDOMString suffix;
  ePhase phase = ePrefix;
  // Digits are counted over the integer part and the fraction together: optional digits before the
  // first zero digit, then zero digits, then optional digits after one. "#,##0.00" ends with 3, 3
  // and 0, and decimalPosition 4 marks where the point falls among them.
  long digitLeftCount = 0;
  long zeroDigitCount = 0;
  long digitRightCount = 0;
  // Integer digits since the last grouping separator; -1 means that none was seen, 0 that no digit
  // has followed it yet.
  long groupingCount = -1;
  long decimalPosition = -1;
  int multiplierExponent = 0;

  KestroDOMString &affix() { return phase == ePrefix ? prefix : suffix; }
};

using ePatternError = KestroDecimalFormatter::ePatternError;

/// Reads one sub-pattern from `index` up to the pattern separator (which is consumed)
/// or the end.
ePatternError readSubpattern(const KestroDOMString &pattern, KestroDOMString::size_type &index,
                             const KestroDecimalFormatSymbols &symbols, SubpatternReader &reader,
                             bool &endedBySeparator) {
  const KestroDOMChar digit = symbols.getDigit();
  const KestroDOMChar zeroDigit = symbols.getZeroDigit();
  const KestroDOMChar groupingSeparator = symbols.getGroupingSeparator();
  const KestroDOMChar decimalSeparator = symbols.getDecimalSeparator();
  const KestroDOMString::size_type length = pattern.length();
  endedBySeparator = false;
  bool inQuote = false;
  bool percentSeen = false;
  // The phase only moves forward, from prefix to number to suffix. A turn that consumes nothing
  // must change the phase, so the loop ends.
  while (index < length) {
    const KestroDOMChar c = pattern[index];
    // Quoted text goes to the affix untouched, so a quoted percent sign sets no multiplier and a
    // quoted separator ends nothing. Two quotes in a row stand for one, inside and outside a
    // quoted text: 'o''clock' gives o'clock.
    if (inQuote) {
      if (c == s_quote) {
        if (index + 1 < length && pattern[index + 1] == s_quote) {
          reader.affix().push_back(s_quote);
          index += 2;
          continue;
        }
        inQuote = false;
        ++index;
        continue;
      }
      reader.affix().push_back(c);
      ++index;
      continue;
    }
    if (reader.phase == SubpatternReader::eNumber) {
      if (c == digit) {
        // Once a zero digit was seen, an optional digit counts as right of the zeros, even before
        // the point; settleDigits() rejects it there, so "0#" is an error.
        if (reader.zeroDigitCount > 0) {
          ++reader.digitRightCount;
        } else {
          ++reader.digitLeftCount;
        }
        if (reader.groupingCount >= 0 && reader.decimalPosition < 0) {
          ++reader.groupingCount;
        }
        ++index;
        continue;
      }
      if (c == zeroDigit) {
        if (reader.digitRightCount > 0) {
          return KestroDecimalFormatter::eDigitOrder;
        }
        ++reader.zeroDigitCount;
        if (reader.groupingCount >= 0 && reader.decimalPosition < 0) {
          ++reader.groupingCount;
        }
        ++index;
        continue;
      }
      if (c == groupingSeparator) {
        if (reader.decimalPosition >= 0) {
          return KestroDecimalFormatter::eGroupingSeparatorPosition;
        }
        // Starting over at each separator means that only the last group sets the size:
        // "#,####,##0" groups by 3.
        reader.groupingCount = 0;
        ++index;
        continue;
      }
      if (c == decimalSeparator) {
        if (reader.decimalPosition >= 0) {
          return KestroDecimalFormatter::eMultipleDecimalSeparators;
        }
        reader.decimalPosition =
            reader.digitLeftCount + reader.zeroDigitCount + reader.digitRightCount;
        ++index;
        continue;
      }
      reader.phase = SubpatternReader::eSuffix;
    }
    if (c == digit || c == zeroDigit || c == groupingSeparator || c == decimalSeparator) {
      if (reader.phase == SubpatternReader::eSuffix) {
        return KestroDecimalFormatter::eSpecialCharacterInSuffix;
      }
      reader.phase = SubpatternReader::eNumber;
      // index stays put, so the number branch reads this same character on the next turn.
      continue;
    }
    if (c == s_quote) {
      if (index + 1 < length && pattern[index + 1] == s_quote) {
        reader.affix().push_back(s_quote);
        index += 2;
        continue;
      }
      inQuote = true;
      ++index;
      continue;
    }
    if (c == symbols.getPatternSeparator()) {
      ++index;
      endedBySeparator = true;
      return KestroDecimalFormatter::eNoError;
    }
    if (c == symbols.getPercent() || c == symbols.getPerMill()) {
      // The flag spans prefix and suffix of the sub-pattern, so "%0%" is rejected. The sign itself
      // is still appended to the affix below and appears in the output.
      if (percentSeen) {
        return KestroDecimalFormatter::eMultiplePercentSigns;
      }
      percentSeen = true;
      reader.multiplierExponent = c == symbols.getPercent() ? 2 : 3;
    }
    reader.affix().push_back(c);
    ++index;
  }
  return inQuote ? KestroDecimalFormatter::eUnterminatedQuote : KestroDecimalFormatter::eNoError;
}

/// Turns the counts of the positive sub-pattern into digit limits, as the JDK does.
ePatternError settleDigits(SubpatternReader &reader, bool emptyPattern,
                           KestroDecimalFormatter::CompiledPattern &result) {
  using size_type = KestroDecimalFormatter::size_type;
  if (emptyPattern) {
    // An empty pattern asks for no particular digits: nothing is padded and the fraction is not
    // cut. Going through the counts instead would give a maximum of 0 and round the fraction away.
    result.minimumIntegerDigits = 0;
    result.minimumFractionDigits = 0;
    result.maximumFractionDigits = KestroDecimalFormatter::s_unlimitedFractionDigits;
    return KestroDecimalFormatter::eNoError;
  }
  // Patterns without a zero digit keep one: "##.###" reads as "#0.###", ".###" as ".0##".
  if (reader.zeroDigitCount == 0 && reader.digitLeftCount > 0 && reader.decimalPosition >= 0) {
    // decimalPosition counts the digits before the point. In "##.###" all 5 digits were counted
    // left and the position is 2, so they become 1 left, 1 zero and 3 right; ".###" has 3 and
    // position 0, so n is raised to 1 and the zero lands in the fraction.
    long n = reader.decimalPosition;
    if (n == 0) {
      ++n;
    }
    reader.digitRightCount = reader.digitLeftCount - n;
    reader.digitLeftCount = n - 1;
    reader.zeroDigitCount = 1;
  }
  // The point must fall inside the run of zeros or at either end of it. "#.#0" has position 1 with
  // 2 digits on the left, and "0#.#" has position 2 after a single zero; both are refused.
  if ((reader.decimalPosition < 0 && reader.digitRightCount > 0) ||
      (reader.decimalPosition >= 0 &&
       (reader.decimalPosition < reader.digitLeftCount ||
        reader.decimalPosition > reader.digitLeftCount + reader.zeroDigitCount))) {
    return KestroDecimalFormatter::eDigitOrder;
  }
  if (reader.groupingCount == 0) {
    return KestroDecimalFormatter::eGroupingSeparatorPosition;
  }
  const long total = reader.digitLeftCount + reader.zeroDigitCount + reader.digitRightCount;
  const long decimalPosition = reader.decimalPosition >= 0 ? reader.decimalPosition : total;
  // For "#,##0.00" the counts 3, 3, 0 and position 4 give 4 - 3 = 1 integer digit at least, 6 - 4
  // = 2 fraction digits at most and 3 + 3 - 4 = 2 at least. The order check above keeps these
  // differences from being negative, which the casts to size_type need.
  result.minimumIntegerDigits = static_cast<size_type>(decimalPosition - reader.digitLeftCount);
  result.maximumFractionDigits =
      reader.decimalPosition >= 0 ? static_cast<size_type>(total - reader.decimalPosition) : 0;
  result.minimumFractionDigits =
      reader.decimalPosition >= 0
          ? static_cast<size_type>(reader.digitLeftCount + reader.zeroDigitCount -
                                   reader.decimalPosition)
          : 0;
  result.groupingSize = reader.groupingCount > 0 ? static_cast<size_type>(reader.groupingCount) : 0;
  result.decimalSeparatorAlwaysShown =
      reader.decimalPosition == 0 ||
      (reader.decimalPosition > 0 && reader.decimalPosition == total);
  return KestroDecimalFormatter::eNoError;
}

/// A non-negative decimal number: 0.digits x 10^pointPosition, digits without leading
/// or trailing zeros (empty for zero).
struct DecimalDigits {
  char digits[32] = {};
  int count = 0;
  long pointPosition = 0;
};

/// The shortest digits that read back as `value` (finite, not negative).
DecimalDigits shortestDigits(double value) {
  DecimalDigits result;
  if (value == 0) {
    return result;
  }
  // Without a precision, std::to_chars writes the fewest digits that round-trip, at most 17 for a
  // double. 1234.5 comes out as 1.2345e+03, which becomes the digits 12345 and pointPosition 4,
  // that is 0.12345 x 10^4.
  char buffer[64];
  const std::to_chars_result written =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const char *end = written.ptr;
  const char *cursor = buffer;
  long exponent = 0;
  for (; cursor != end && *cursor != 'e'; ++cursor) {
    if (*cursor >= '0' && *cursor <= '9') {
      result.digits[result.count++] = *cursor;
    }
  }
  if (cursor != end) {
    ++cursor;
    bool negativeExponent = false;
    if (*cursor == '+' || *cursor == '-') {
      negativeExponent = *cursor == '-';
      ++cursor;
    }
    for (; cursor != end; ++cursor) {
      exponent = exponent * 10 + (*cursor - '0');
    }
    if (negativeExponent) {
      exponent = -exponent;
    }
  }
  result.pointPosition = exponent + 1;
  while (result.count > 0 && result.digits[result.count - 1] == '0') {
    --result.count;
  }
  return result;
}

/// Rounds half to even so that at most `fractionDigits` digits follow the point.
void roundHalfEven(DecimalDigits &number, long fractionDigits) {
  const long keep = number.pointPosition + fractionDigits;
  if (keep >= number.count) {
    return;
  }
  // The value is below a tenth of the last kept place and cannot reach the half that would round
  // up.
  if (keep < 0) {
    number.count = 0;
    return;
  }
  const int index = static_cast<int>(keep);
  const char first = number.digits[index];
  bool restNonZero = false;
  for (int i = index + 1; i < number.count; ++i) {
    restNonZero = restNonZero || number.digits[i] != '0';
  }
  // An exact half goes to the even neighbour: with 2 fraction digits 0.125 gives 0.12 and 0.375
  // gives 0.38. The half is judged on the shortest decimal digits and not on the binary value, so
  // 2.675 counts as exact and gives 2.68.
  const bool previousOdd = index > 0 && (number.digits[index - 1] - '0') % 2 == 1;
  const bool up = first > '5' || (first == '5' && (restNonZero || previousOdd));
  number.count = index;
  if (up) {
    // Nines that take a carry turn into trailing zeros and are dropped. If only nines were kept,
    // or nothing, a single 1 remains one place higher: 9.96 to one fraction digit keeps 99 and
    // becomes 1 with pointPosition 2, which is 10.
    int i = index - 1;
    while (i >= 0 && number.digits[i] == '9') {
      --i;
    }
    if (i < 0) {
      number.digits[0] = '1';
      number.count = 1;
      ++number.pointPosition;
    } else {
      ++number.digits[i];
      number.count = i + 1;
    }
  }
  while (number.count > 0 && number.digits[number.count - 1] == '0') {
    --number.count;
  }
}

void appendDigit(int value, const KestroDecimalFormatSymbols &symbols, KestroDOMString &result) {
  // The ten digits must follow each other from the zero digit: with U+0660 as zero, 3 is written
  // as U+0663.
  result.push_back(static_cast<KestroDOMChar>(symbols.getZeroDigit() + value));
}

const KestroDOMChar *reasonText(ePatternError error) {
  switch (error) {
  case KestroDecimalFormatter::eMultipleDecimalSeparators:
    return u"more than one decimal separator";
  case KestroDecimalFormatter::eMultiplePatternSeparators:
    return u"more than one pattern separator";
  case KestroDecimalFormatter::eMultiplePercentSigns:
    return u"more than one percent or per-mille sign in a sub-pattern";
  case KestroDecimalFormatter::eDigitOrder:
    return u"a zero digit follows an optional digit in the fraction, or an optional digit "
           u"follows a zero digit in the integer part";
  case KestroDecimalFormatter::eGroupingSeparatorPosition:
    return u"a grouping separator ends the integer part or stands in the fraction";
  case KestroDecimalFormatter::eSpecialCharacterInSuffix:
    return u"a digit or separator character stands unquoted in the suffix";
  case KestroDecimalFormatter::eUnterminatedQuote:
    return u"a quoted text is not closed";
  case KestroDecimalFormatter::eNoError:
    break;
  }
  return u"";
}

} // namespace

KestroDecimalFormatter::CompiledPattern::CompiledPattern(MemoryManager &manager)
    : positivePrefix(manager), positiveSuffix(manager), negativePrefix(manager),
      negativeSuffix(manager) {}

KestroDecimalFormatter::CompiledPattern::CompiledPattern(const CompiledPattern &other,
                                                         MemoryManager &manager)
    : positivePrefix(other.positivePrefix, manager), positiveSuffix(other.positiveSuffix, manager),
      negativePrefix(other.negativePrefix, manager), negativeSuffix(other.negativeSuffix, manager),
      hasNegativeSubpattern(other.hasNegativeSubpattern),
      minimumIntegerDigits(other.minimumIntegerDigits),
      minimumFractionDigits(other.minimumFractionDigits),
      maximumFractionDigits(other.maximumFractionDigits), groupingSize(other.groupingSize),
      multiplierExponent(other.multiplierExponent),
      decimalSeparatorAlwaysShown(other.decimalSeparatorAlwaysShown) {}

KestroDecimalFormatter::ePatternError
KestroDecimalFormatter::compile(const KestroDOMString &pattern,
                                const KestroDecimalFormatSymbols &symbols,
                                CompiledPattern &result) {
  MemoryManager &manager = result.positivePrefix.getMemoryManager();
  KestroDOMString::size_type index = 0;
  bool endedBySeparator = false;

  SubpatternReader positive(manager);
  ePatternError error = readSubpattern(pattern, index, symbols, positive, endedBySeparator);
  if (error != eNoError) {
    return error;
  }
  // Digit limits are stored before the negative sub-pattern is read, so after a later error result
  // is partly filled and not for use; findOrCompile() drops it.
  error = settleDigits(positive, pattern.empty(), result);
  if (error != eNoError) {
    return error;
  }
  result.positivePrefix = positive.prefix;
  result.positiveSuffix = positive.suffix;
  // The positive multiplier serves negative numbers too; a percent sign in the negative
  // sub-pattern only shows in its affix.
  result.multiplierExponent = positive.multiplierExponent;
  result.hasNegativeSubpattern = false;
  result.negativePrefix.clear();
  result.negativeSuffix.clear();
  if (!endedBySeparator) {
    return eNoError;
  }
  // The negative sub-pattern only lends its prefix and suffix; its digits are read for
  // their syntax and otherwise ignored.
  SubpatternReader negative(manager);
  error = readSubpattern(pattern, index, symbols, negative, endedBySeparator);
  if (error != eNoError) {
    return error;
  }
  if (endedBySeparator) {
    return eMultiplePatternSeparators;
  }
  // "0.0;(0.0)" stores "(" and ")" here. An empty negative sub-pattern, as in "0;", still counts
  // as present, and negative numbers then appear without a sign.
  result.hasNegativeSubpattern = true;
  result.negativePrefix = negative.prefix;
  result.negativeSuffix = negative.suffix;
  return eNoError;
}

void KestroDecimalFormatter::format(double number, const CompiledPattern &pattern,
                                    const KestroDecimalFormatSymbols &symbols,
                                    KestroDOMString &result) {
  if (DoubleSupport::isNaN(number)) {
    result.append(symbols.getNaN());
    return;
  }
  // Negative zero is not less than 0 and so takes the positive form. Both lambdas read this
  // variable by reference, so for finite numbers they must run after the rounding, which may still
  // change it.
  bool negative = number < 0;
  auto appendPrefix = [&]() {
    if (!negative) {
      result.append(pattern.positivePrefix);
    } else if (pattern.hasNegativeSubpattern) {
      result.append(pattern.negativePrefix);
    } else {
      result.push_back(symbols.getMinusSign());
      result.append(pattern.positivePrefix);
    }
  };
  auto appendSuffix = [&]() {
    result.append(negative && pattern.hasNegativeSubpattern ? pattern.negativeSuffix
                                                            : pattern.positiveSuffix);
  };
  if (std::isinf(number)) {
    appendPrefix();
    result.append(symbols.getInfinity());
    appendSuffix();
    return;
  }

  DecimalDigits digits = shortestDigits(std::fabs(number));
  if (digits.count > 0) {
    // Percent and per mille move the point and involve no multiplication, so no rounding error
    // creeps in: 0.25 has point 0 and becomes 25 with point 2. This must precede the rounding, as
    // the limits count digits of the scaled number.
    digits.pointPosition += pattern.multiplierExponent;
  }
  roundHalfEven(digits, static_cast<long>(pattern.maximumFractionDigits));
  if (digits.count == 0) {
    // -0.001 with "0.00" rounds to nothing and is written as 0.00, without a minus sign.
    negative = false;
  }

  const long point = digits.pointPosition;
  const long integerDigits = digits.count > 0 && point > 0 ? point : 0;
  // A negative point adds the zeros that follow the decimal separator: 0.001 has 1 digit and point
  // -2, so 1 + 2 = 3 fraction digits.
  const long fractionFromDigits =
      digits.count > 0 && digits.count > point ? digits.count - point : 0;
  long fractionDigits = fractionFromDigits;
  if (fractionDigits < static_cast<long>(pattern.minimumFractionDigits)) {
    fractionDigits = static_cast<long>(pattern.minimumFractionDigits);
  }
  long integerWidth = integerDigits;
  if (integerWidth < static_cast<long>(pattern.minimumIntegerDigits)) {
    integerWidth = static_cast<long>(pattern.minimumIntegerDigits);
  }
  // A number that would show no digit at all shows one zero.
  if (integerWidth == 0 && fractionDigits == 0) {
    integerWidth = 1;
  }

  // The digit at a position counted from the point: 0 is the units digit, -1 the first
  // fraction digit.
  auto digitAt = [&](long position) -> int {
    // For 1234.5 point is 4: position 3 reads index 0 and position -1 reads index 4. Positions
    // outside the stored digits are zeros, either padding or places whose trailing zeros were
    // stripped.
    const long index = point - 1 - position;
    if (digits.count == 0 || index < 0 || index >= digits.count) {
      return 0;
    }
    return digits.digits[index] - '0';
  };

  appendPrefix();
  const auto groupingSize = static_cast<long>(pattern.groupingSize);
  for (long position = integerWidth - 1; position >= 0; --position) {
    appendDigit(digitAt(position), symbols, result);
    // A separator follows a digit whose position is a multiple of the size, except the units
    // digit: 1234567 by 3 breaks after positions 6 and 3. Padding zeros are grouped as well, so 5
    // under "0,000" gives 0,005.
    if (groupingSize > 0 && position > 0 && position % groupingSize == 0) {
      result.push_back(symbols.getGroupingSeparator());
    }
  }
  if (fractionDigits > 0 || pattern.decimalSeparatorAlwaysShown) {
    result.push_back(symbols.getDecimalSeparator());
  }
  for (long position = -1; position >= -fractionDigits; --position) {
    appendDigit(digitAt(position), symbols, result);
  }
  appendSuffix();
}

KestroDOMString &KestroDecimalFormatter::getErrorMessage(ePatternError error,
                                                         const KestroDOMString &pattern,
                                                         KestroDOMString &result) {
  MemoryManager &manager = result.getMemoryManager();
  KestroDOMString part(manager);
  result.clear();
  KestroMessageLoader::getMessage(part, KestroMessages::FormatNumberFailed);
  result.append(part);
  result.push_back(KestroUnicode::charSpace);
  KestroMessageLoader::getMessage(part, KestroMessages::PatternIs_1Param, pattern);
  result.append(part);
  result.append(u": ");
  result.append(reasonText(error));
  result.push_back(KestroUnicode::charFullStop);
  return result;
}

// Holds its own copies of the key and the compiled form, so later changes to the caller's symbols
// or pattern do not reach the cache.
struct KestroDecimalFormatter::CacheEntry {
  CacheEntry(const KestroDOMString &patternText, const KestroDecimalFormatSymbols &symbolSet,
             const CompiledPattern &compiledPattern, MemoryManager &manager)
      : pattern(patternText, manager), symbols(symbolSet, manager),
        compiled(compiledPattern, manager) {}

  KestroDOMString pattern;
  KestroDecimalFormatSymbols symbols;
  CompiledPattern compiled;
};

KestroDecimalFormatter::KestroDecimalFormatter(MemoryManager &manager)
    : m_memoryManager(manager), m_defaultSymbols(manager), m_cache(manager) {}

KestroDecimalFormatter::~KestroDecimalFormatter() {
  for (CacheEntry *entry : m_cache) {
    // Entries are built by placement new in manager storage, so they are destroyed and released in
    // two steps.
    entry->~CacheEntry();
    m_memoryManager.deallocate(entry);
  }
}

const KestroDecimalFormatter::CompiledPattern *
KestroDecimalFormatter::findOrCompile(const KestroDOMString &pattern,
                                      const KestroDecimalFormatSymbols &symbols,
                                      ePatternError &error) const {
  // Although const, this changes m_cache and m_nextVictim, so calls on one formatter must not
  // overlap. The returned pointer holds until a later call evicts its entry.
  error = eNoError;
  for (const CacheEntry *entry : m_cache) {
    if (KestroDOMString::equals(entry->pattern, pattern) && entry->symbols == symbols) {
      return &entry->compiled;
    }
  }
  CompiledPattern compiled(m_memoryManager);
  error = compile(pattern, symbols, compiled);
  if (error != eNoError) {
    return nullptr;
  }
  void *storage = m_memoryManager.allocate(sizeof(CacheEntry));
  CacheEntry *entry = nullptr;
  try {
    entry = ::new (storage) CacheEntry(pattern, symbols, compiled, m_memoryManager);
  } catch (...) {
    m_memoryManager.deallocate(storage);
    throw;
  }
  if (m_cache.size() < s_cacheSize) {
    try {
      m_cache.push_back(entry);
    } catch (...) {
      entry->~CacheEntry();
      m_memoryManager.deallocate(entry);
      throw;
    }
    return &entry->compiled;
  }
  // A full cache is overwritten in turn, wrapping after the last slot, without regard to how often
  // an entry is used. The new entry is complete by now, so a failed allocation leaves the old one
  // in place.
  CacheEntry *&slot = m_cache[m_nextVictim];
  m_nextVictim = (m_nextVictim + 1) % s_cacheSize;
  slot->~CacheEntry();
  m_memoryManager.deallocate(slot);
  slot = entry;
  return &entry->compiled;
}

void KestroDecimalFormatter::operator()(XPathExecutionContext &executionContext, double number,
                                        const KestroDOMString &pattern,
                                        const KestroDecimalFormatSymbols *symbols,
                                        KestroDOMString &result, const KestroNode *context,
                                        const Locator *locator) const {
  const KestroDecimalFormatSymbols &active = symbols != nullptr ? *symbols : m_defaultSymbols;
  ePatternError error = eNoError;
  const CompiledPattern *compiled = findOrCompile(pattern, active, error);
  if (compiled == nullptr) {
    KestroDOMString message(executionContext.getMemoryManager());
    getErrorMessage(error, pattern, message);
    executionContext.problem(ProblemListenerBase::eXSLPROCESSOR, ProblemListenerBase::eERROR,
                             message, locator, context);
    // A context must not return from an error; if one does, the call still fails.
    throw XSLTProcessorException(message, executionContext.getMemoryManager(), locator);
  }
  // format() appends, so text already in result is kept. compiled is used at once, before another
  // lookup could evict it.
  format(number, *compiled, active, result);
}

} // namespace kestro
