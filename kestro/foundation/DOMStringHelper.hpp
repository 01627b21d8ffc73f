// Free functions on strings and on raw UTF-16 arrays.
#pragma once

#include "kestro/foundation/DoubleSupport.hpp"
#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/KestroXMLChar.hpp"

#include <cstdint>
#include <locale.h>

namespace kestro {

using CharVectorType = KestroDOMString::CharVectorType;
using KestroDOMCharVectorType = KestroDOMString::WideCharVectorType;

/// Process-wide state of the string helpers and the forms that hand digits to
/// a result-event listener without building a string.
class DOMStringHelper {
public:
  using size_type = KestroDOMString::size_type;

  /// Prepares collation. The locale comes from the environment's LC_COLLATE as it
  /// is at the first comparison that needs it; when it cannot be made,
  /// collationCompare falls back to code-unit order.
  static void initialize(MemoryManager &manager);
  /// Frees the collation locale.
  static void terminate();
  /// The collation locale, made on first use; null when the helpers are not
  /// initialised or the locale cannot be made (text then keeps code-unit order).
  static locale_t collationLocale();

  /// Room for the longest integer text (a sign and 20 digits).
  static constexpr size_type s_maxIntegerLength = 21;

  /// Writes the decimal digits of `value` (with '-' when negative) into
  /// `buffer`, which holds s_maxIntegerLength units; answers the count.
  static size_type formatInteger(std::int64_t value, KestroDOMChar *buffer) noexcept;

  /// Passes the text NumberToDOMString would append to `(listener.*member)(units,
  /// length)`. `Member` is any pointer to a member function of `Listener`
  /// taking a units pointer and a length (the characters operations of
  /// FormatterListener).
  template <class Listener, class Member>
  static void NumberToCharacters(double value, Listener &listener, Member member) {
    KestroDOMChar buffer[DoubleSupport::s_maxFormattedLength];
    const std::size_t length = DoubleSupport::formatNumber(value, buffer);
    (listener.*member)(buffer, static_cast<size_type>(length));
  }

  template <class Listener, class Member>
  static void NumberToCharacters(std::int32_t value, Listener &listener, Member member) {
    NumberToCharacters(static_cast<std::int64_t>(value), listener, member);
  }

  template <class Listener, class Member>
  static void NumberToCharacters(std::int64_t value, Listener &listener, Member member) {
    KestroDOMChar buffer[s_maxIntegerLength];
    const size_type length = formatInteger(value, buffer);
    (listener.*member)(buffer, length);
  }

  DOMStringHelper() = delete;
};

// --- lengths and searching -------------------------------------------------------------

inline KestroDOMString::size_type length(const KestroDOMChar *units) noexcept {
  return KestroDOMString::length(units);
}
inline KestroDOMString::size_type length(const char *bytes) noexcept {
  return KestroDOMString::length(bytes);
}
inline KestroDOMString::size_type length(const KestroDOMString &text) noexcept {
  return text.length();
}

/// The number of characters in the first `len` units of `units`: a surrogate pair is
/// one character, and so is a surrogate without its partner.
KestroDOMString::size_type codePointLength(const KestroDOMChar *units,
                                           KestroDOMString::size_type len) noexcept;
inline KestroDOMString::size_type codePointLength(const KestroDOMString &text) noexcept {
  return codePointLength(text.c_str(), text.length());
}

/// The index of the first `sub` in `str`: 0 for an empty `sub`, `len` when
/// absent or when `sub` is longer than `str`.
KestroDOMString::size_type indexOf(const KestroDOMChar *str, KestroDOMString::size_type len,
                                   const KestroDOMChar *sub,
                                   KestroDOMString::size_type subLen) noexcept;
/// As above, except that when either string is empty the answer is str.length().
KestroDOMString::size_type indexOf(const KestroDOMString &str, const KestroDOMString &sub) noexcept;
/// The index of the first `unit` in a terminated array, or its length when absent.
KestroDOMString::size_type indexOf(const KestroDOMChar *str, KestroDOMChar unit) noexcept;
KestroDOMString::size_type indexOf(const KestroDOMString &str, KestroDOMChar unit) noexcept;

/// The index of the last `unit` in a terminated array, or its length when absent.
KestroDOMString::size_type lastIndexOf(const KestroDOMChar *str, KestroDOMChar unit) noexcept;
KestroDOMString::size_type lastIndexOf(const KestroDOMString &str, KestroDOMChar unit) noexcept;

/// True for an empty prefix, false when it is longer than `str`.
bool startsWith(const KestroDOMChar *str, KestroDOMString::size_type len,
                const KestroDOMChar *prefix, KestroDOMString::size_type prefixLen) noexcept;
bool startsWith(const KestroDOMString &str, const KestroDOMString &prefix) noexcept;
bool startsWith(const KestroDOMString &str, const KestroDOMChar *prefix) noexcept;
bool startsWith(const KestroDOMChar *str, const KestroDOMChar *prefix) noexcept;

/// False for an empty suffix or one longer than `str`.
bool endsWith(const KestroDOMChar *str, KestroDOMString::size_type len, const KestroDOMChar *suffix,
              KestroDOMString::size_type suffixLen) noexcept;
bool endsWith(const KestroDOMString &str, const KestroDOMString &suffix) noexcept;
bool endsWith(const KestroDOMString &str, const KestroDOMChar *suffix) noexcept;
bool endsWith(const KestroDOMChar *str, const KestroDOMChar *suffix) noexcept;

// --- substrings and case -------------------------------------------------------------

/// `result` = units [start, end) of a terminated array; `end` = npos (or past
/// the end) means its length; a start at or past the end gives an empty result.
KestroDOMString &substring(const KestroDOMChar *units, KestroDOMString &result,
                           KestroDOMString::size_type start,
                           KestroDOMString::size_type end = KestroDOMString::npos);
KestroDOMString &substring(const KestroDOMString &str, KestroDOMString &result,
                           KestroDOMString::size_type start,
                           KestroDOMString::size_type end = KestroDOMString::npos);

/// Only 'A'-'Z' and 'a'-'z' change. The array form appends to `result`; the
/// string form appends too, except that an empty source leaves `result` empty.
KestroDOMString &toLowerCaseASCII(const KestroDOMChar *units, KestroDOMString &result);
KestroDOMString &toLowerCaseASCII(const KestroDOMString &str, KestroDOMString &result);
KestroDOMString &toLowerCaseASCII(KestroDOMString &str);
KestroDOMString &toUpperCaseASCII(const KestroDOMChar *units, KestroDOMString &result);
KestroDOMString &toUpperCaseASCII(const KestroDOMString &str, KestroDOMString &result);
KestroDOMString &toUpperCaseASCII(KestroDOMString &str);

// --- comparison -------------------------------------------------------------------------

/// Length first: -1 when lhs is shorter, 1 when longer; for equal lengths the
/// difference of the first differing units, 0 when all are equal. A cheap
/// total order, not an alphabetical one.
int compare(const KestroDOMChar *lhs, KestroDOMString::size_type lhsLen, const KestroDOMChar *rhs,
            KestroDOMString::size_type rhsLen) noexcept;
/// The same length-first rule on byte vectors (signed byte difference).
int compare(const CharVectorType &lhs, const CharVectorType &rhs) noexcept;

/// The length-first rule with 'a'-'z' folded onto 'A'-'Z'.
int compareIgnoreCaseASCII(const KestroDOMChar *lhs, KestroDOMString::size_type lhsLen,
                           const KestroDOMChar *rhs, KestroDOMString::size_type rhsLen) noexcept;
int compareIgnoreCaseASCII(const KestroDOMString &lhs, const KestroDOMString &rhs) noexcept;

/// Lexicographic by code unit (not length first).
int collationCompare(const KestroDOMChar *lhs, KestroDOMString::size_type lhsLen,
                     const KestroDOMChar *rhs, KestroDOMString::size_type rhsLen) noexcept;
/// Terminated arrays under the collation locale made by DOMStringHelper::initialize
/// (code-unit order when there is none). Negative, 0 or positive.
int collationCompare(const KestroDOMChar *lhs, const KestroDOMChar *rhs);
int collationCompare(const KestroDOMString &lhs, const KestroDOMString &rhs);

/// Unit-wise equality of `count` units (true for 0).
bool equals(const KestroDOMChar *p, const KestroDOMChar *q,
            KestroDOMString::size_type count) noexcept;
inline bool equals(const KestroDOMString &lhs, const KestroDOMString &rhs) noexcept {
  return KestroDOMString::equals(lhs, rhs);
}
inline bool equals(const KestroDOMString &lhs, const KestroDOMChar *rhs) noexcept {
  return KestroDOMString::equals(lhs, rhs);
}
inline bool equals(const KestroDOMChar *lhs, const KestroDOMString &rhs) noexcept {
  return KestroDOMString::equals(lhs, rhs);
}
inline bool equals(const KestroDOMChar *lhs, const KestroDOMChar *rhs) noexcept {
  return KestroDOMString::equals(lhs, rhs);
}

bool equalsIgnoreCaseASCII(const KestroDOMChar *p, const KestroDOMChar *q,
                           KestroDOMString::size_type count) noexcept;
bool equalsIgnoreCaseASCII(const KestroDOMString &lhs, const KestroDOMString &rhs) noexcept;

// --- white space -------------------------------------------------------------------------

inline bool isXMLWhitespace(KestroDOMChar unit) noexcept {
  return KestroXMLChar::isWhitespace(unit);
}
/// True when every unit is XML white space; an empty string is white space.
bool isXMLWhitespace(const KestroDOMString &str) noexcept;
bool isXMLWhitespace(const KestroDOMChar *units, KestroDOMString::size_type start,
                     KestroDOMString::size_type count) noexcept;

/// `result` = `str` without leading and trailing XML white space.
KestroDOMString &trim(const KestroDOMString &str, KestroDOMString &result);

// --- numbers ---------------------------------------------------------------------------------

/// The integer an XPath number text denotes, when it is a whole number: 0 for
/// null, for text that is not an XPath number, for text with a fraction, and
/// for negative values (which saturate at 0); values too large saturate at the
/// largest unsigned long.
unsigned long WideStringToUnsignedLong(const KestroDOMChar *units) noexcept;

/// Append decimal digits, with '-' for negative values.
KestroDOMString &NumberToDOMString(long long value, KestroDOMString &result);
KestroDOMString &NumberToDOMString(unsigned long long value, KestroDOMString &result);
inline KestroDOMString &NumberToDOMString(int value, KestroDOMString &result) {
  return NumberToDOMString(static_cast<long long>(value), result);
}
inline KestroDOMString &NumberToDOMString(long value, KestroDOMString &result) {
  return NumberToDOMString(static_cast<long long>(value), result);
}
inline KestroDOMString &NumberToDOMString(unsigned int value, KestroDOMString &result) {
  return NumberToDOMString(static_cast<unsigned long long>(value), result);
}
inline KestroDOMString &NumberToDOMString(unsigned long value, KestroDOMString &result) {
  return NumberToDOMString(static_cast<unsigned long long>(value), result);
}
/// The XPath string value of the number, appended to `result`. Defined with
/// the number conversion code (DoubleSupport).
KestroDOMString &NumberToDOMString(double value, KestroDOMString &result);

/// Append upper-case hexadecimal digits, no prefix, "0" for zero. The signed
/// forms append nothing for negative values.
KestroDOMString &NumberToHexDOMString(unsigned long long value, KestroDOMString &result);
KestroDOMString &NumberToHexDOMString(long long value, KestroDOMString &result);
inline KestroDOMString &NumberToHexDOMString(int value, KestroDOMString &result) {
  return NumberToHexDOMString(static_cast<long long>(value), result);
}
inline KestroDOMString &NumberToHexDOMString(long value, KestroDOMString &result) {
  return NumberToHexDOMString(static_cast<long long>(value), result);
}
inline KestroDOMString &NumberToHexDOMString(unsigned int value, KestroDOMString &result) {
  return NumberToHexDOMString(static_cast<unsigned long long>(value), result);
}
inline KestroDOMString &NumberToHexDOMString(unsigned long value, KestroDOMString &result) {
  return NumberToHexDOMString(static_cast<unsigned long long>(value), result);
}

/// Appends the pointer as the C library's "%p" prints it.
KestroDOMString &PointerToDOMString(const void *pointer, KestroDOMString &result);

// --- vectors ----------------------------------------------------------------------------------

/// Fills `vector` (replacing its contents) with the text, terminated. Bytes are
/// transcoded from the local code page (throwing KestroDOMString::TranscodingError
/// when they do not convert) or, with `transcode` false, widened one byte per unit.
KestroDOMCharVectorType &MakeKestroDOMCharVector(const char *bytes, KestroDOMCharVectorType &vector,
                                                 bool transcode = true);
KestroDOMCharVectorType &MakeKestroDOMCharVector(const KestroDOMChar *units,
                                                 KestroDOMCharVectorType &vector);

/// Append the units narrowed to bytes (or the bytes), then a zero byte.
void CopyWideStringToVector(const KestroDOMChar *units, CharVectorType &bytes);
void CopyStringToVector(const char *bytes, CharVectorType &target);

// --- the local code page --------------------------------------------------------------------
// The target is replaced. A null or empty source gives an empty target (one
// zero when `terminate` is set) and counts as success. The forms without a
// substitution character answer false and leave the target empty when the
// text does not convert; the forms with one always succeed, writing the
// substitution byte for each code point that does not convert.

bool TranscodeToLocalCodePage(const KestroDOMChar *source, KestroDOMString::size_type length,
                              CharVectorType &target, bool terminate = false);
bool TranscodeToLocalCodePage(const KestroDOMChar *source, KestroDOMString::size_type length,
                              CharVectorType &target, bool terminate, char substitution);
bool TranscodeToLocalCodePage(const KestroDOMString &source, CharVectorType &target,
                              bool terminate = false);
bool TranscodeToLocalCodePage(const KestroDOMString &source, CharVectorType &target, bool terminate,
                              char substitution);

bool TranscodeFromLocalCodePage(const char *source, KestroDOMString::size_type length,
                                KestroDOMCharVectorType &target, bool terminate = false);
bool TranscodeFromLocalCodePage(const char *source, KestroDOMCharVectorType &target,
                                bool terminate = false);

} // namespace kestro
