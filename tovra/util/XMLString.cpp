/*
 * Implements null-tolerant helpers on terminated UTF-16 and byte arrays: copying, comparing,
 * searching, trimming, number formatting, UTF-8 conversion and message substitution. The
 * case-sensitive UTF-16 comparisons and the search for a pattern rest on compareNString, and the
 * binToText overloads on formatNumber. Conversion takes two passes: a length pass validates the
 * source and sizes the result, then a write pass runs without checks, so the write helpers must
 * not see text that the length pass refused. The only shared state read here is the default memory
 * manager and the transcoding service in XMLPlatformUtils.
 */
#include "tovra/util/XMLString.hpp"

#include "tovra/internal/Utf.hpp"
#include "tovra/util/TransService.hpp"
#include "tovra/util/TranscodingException.hpp"

#include <cstdint>
#include <cstring>
#include <string>

namespace tovra {

namespace {

const XMLCh kEmpty[] = {0};

inline const XMLCh *orEmpty(const XMLCh *s) { return s != nullptr ? s : kEmpty; }
inline const char *orEmpty(const char *s) { return s != nullptr ? s : ""; }

inline bool isXMLSpace(XMLCh c) { return c == 0x20 || c == 0x09 || c == 0x0A || c == 0x0D; }
// Folding goes to upper case, which settles the order against the characters between 'Z' and 'a':
// '_' (0x5F) sorts after every letter, because 'z' is compared as 0x5A.
inline XMLCh foldASCII(XMLCh c) { return (c >= u'a' && c <= u'z') ? XMLCh(c - 0x20) : c; }

// Null is resolved at the time of the call. Memory has to go back to the manager that was picked
// when it was allocated.
MemoryManager *orDefault(MemoryManager *manager) {
  return manager != nullptr ? manager : XMLPlatformUtils::fgMemoryManager;
}

// --- strict UTF-8 ---------------------------------------------------------------------

// The UTF-8 length of a UTF-16 text, or false at a lone surrogate (whose index
// goes to `badIndex`).
bool utf8Length(const XMLCh *src, XMLSize_t &length, XMLSize_t &badIndex) {
  length = 0;
  for (XMLSize_t i = 0; src[i] != 0;) {
    const XMLSize_t at = i;
    // readUtf16 advances i itself, so the loop header has no increment. SIZE_MAX stands for an
    // unknown length; the terminator is not a low surrogate, so it cannot complete a pair with a
    // high surrogate before it.
    const char32_t c = detail::readUtf16(src, SIZE_MAX, i);
    if (detail::isSurrogate(c)) {
      badIndex = at;
      return false;
    }
    // For example, 'a', U+00E9 and U+1F600 add 1, 2 and 4 bytes, giving 7. The terminator is not
    // counted.
    length += detail::utf8Width(c);
  }
  return true;
}

// Writes the UTF-8 form of a text already checked by utf8Length.
void writeUtf8(const XMLCh *src, char *out) {
  for (XMLSize_t i = 0; src[i] != 0;) {
    // The inner call moves i past the character read and the outer one returns the position after
    // the bytes written, so both cursors advance one character per turn.
    out = detail::writeUtf8(detail::readUtf16(src, SIZE_MAX, i), out);
  }
  *out = 0;
}

// The UTF-16 length of a UTF-8 text, or false at a bad sequence (whose byte
// offset goes to `badIndex`). The terminator stops a sequence early, so a
// cut sequence is refused without reading past it.
bool utf16Length(const char *src, XMLSize_t &length, XMLSize_t &badIndex) {
  const auto *s = reinterpret_cast<const unsigned char *>(src);
  length = 0;
  XMLSize_t i = 0;
  while (s[i] != 0) {
    char32_t cp = 0;
    const int n = detail::decodeUtf8(s + i, SIZE_MAX, cp);
    // Zero or less marks a bad sequence, and i still points at its first byte. A pass that goes on
    // therefore moves i by at least one.
    if (n <= 0) {
      badIndex = i;
      return false;
    }
    // Code points from 0x10000 up take a surrogate pair: the four bytes F0 9F 98 80 count as 2
    // units, the three bytes E2 82 AC as 1.
    length += cp >= 0x10000 ? 2 : 1;
    i += static_cast<XMLSize_t>(n);
  }
  return true;
}

// Writes the UTF-16 form of a text already checked by utf16Length.
void writeUtf16(const char *src, XMLCh *out) {
  const auto *s = reinterpret_cast<const unsigned char *>(src);
  while (*s != 0) {
    char32_t cp = 0;
    // The step is used unchecked, and a result of zero or less would stall the loop or move it
    // backwards. That is why the text must have passed utf16Length first.
    s += detail::decodeUtf8(s, SIZE_MAX, cp);
    out = detail::writeUtf16(cp, out);
  }
  *out = 0;
}

// Pads with zeros on the left up to `digits` but never truncates: hex(0xC, 2) gives "0C" and
// hex(0x1234, 2) gives "1234".
std::u16string hex(unsigned long value, int digits) {
  static const char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string out;
  do {
    out.insert(out.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0 || static_cast<int>(out.size()) < digits);
  return out;
}

// The do-while form makes zero come out as "0" instead of an empty text.
std::u16string decimal(XMLSize_t value) {
  std::u16string out;
  do {
    out.insert(out.begin(), static_cast<char16_t>(u'0' + value % 10));
    value /= 10;
  } while (value != 0);
  return out;
}

[[noreturn]] void throwTranscoding(const std::u16string &message, MemoryManager *manager) {
  throw TranscodingException(__FILE__, __LINE__, message.c_str(), manager);
}

// --- numbers -----------------------------------------------------------------------------

bool formatNumber(unsigned long long magnitude, bool negative, XMLCh *toFill, XMLSize_t maxChars,
                  unsigned int radix) {
  if (toFill == nullptr) {
    return false;
  }
  // Emptied before the remaining checks, so that a failure leaves a terminated text. `toFill`
  // therefore needs room for one unit even when maxChars is 0.
  toFill[0] = 0;
  if (radix < 2 || radix > 36) {
    return false;
  }
  static const char16_t kDigits[] = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // The longest case is radix 2: 64 digits for a 64-bit value plus the sign make 65 units.
  XMLCh scratch[72];
  XMLSize_t n = 0;
  do {
    scratch[n++] = kDigits[magnitude % radix];
    magnitude /= radix;
  } while (magnitude != 0);
  if (negative) {
    scratch[n++] = u'-';
  }
  // n includes the sign but not the terminator, so "-10" needs maxChars of at least 3.
  if (n > maxChars) {
    return false;
  }
  // The digits were produced lowest first and the sign last, so copying backwards puts the sign in
  // front.
  for (XMLSize_t i = 0; i < n; ++i) {
    toFill[i] = scratch[n - 1 - i];
  }
  toFill[n] = 0;
  return true;
}

// Negating in unsigned arithmetic keeps the smallest long long valid: its magnitude, 2 to the
// power 63, does not fit in a long long, so a plain -value would overflow.
unsigned long long magnitudeOf(long long value) {
  return value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                   : static_cast<unsigned long long>(value);
}

} // namespace

// --- lengths, copies, release ------------------------------------------------------------

XMLSize_t XMLString::stringLen(const XMLCh *src) {
  if (src == nullptr) {
    return 0;
  }
  const XMLCh *p = src;
  while (*p != 0) {
    ++p;
  }
  return static_cast<XMLSize_t>(p - src);
}

XMLSize_t XMLString::stringLen(const char *src) { return src == nullptr ? 0 : std::strlen(src); }

XMLCh *XMLString::replicate(const XMLCh *toRep, MemoryManager *manager) {
  if (toRep == nullptr) {
    return nullptr;
  }
  // The extra unit holds the terminator. An empty source still gets an array of its own, which
  // keeps it distinct from a null one.
  XMLSize_t length = stringLen(toRep);
  auto *copy = static_cast<XMLCh *>(orDefault(manager)->allocate((length + 1) * sizeof(XMLCh)));
  std::memcpy(copy, toRep, (length + 1) * sizeof(XMLCh));
  return copy;
}

char *XMLString::replicate(const char *toRep, MemoryManager *manager) {
  if (toRep == nullptr) {
    return nullptr;
  }
  XMLSize_t length = stringLen(toRep);
  auto *copy = static_cast<char *>(orDefault(manager)->allocate(length + 1));
  std::memcpy(copy, toRep, length + 1);
  return copy;
}

void XMLString::release(XMLCh **buf, MemoryManager *manager) {
  release(reinterpret_cast<void **>(buf), manager);
}

void XMLString::release(char **buf, MemoryManager *manager) {
  release(reinterpret_cast<void **>(buf), manager);
}

// The manager must be the one the array came from. Because *buf is cleared, releasing the same
// variable twice does nothing the second time.
void XMLString::release(void **buf, MemoryManager *manager) {
  if (buf == nullptr || *buf == nullptr) {
    return;
  }
  orDefault(manager)->deallocate(*buf);
  *buf = nullptr;
}

void XMLString::copyString(XMLCh *target, const XMLCh *src) {
  src = orEmpty(src);
  // memmove allows `src` and `target` to overlap, for instance when a text is shifted within its
  // own buffer.
  std::memmove(target, src, (stringLen(src) + 1) * sizeof(XMLCh));
}

void XMLString::copyString(char *target, const char *src) {
  src = orEmpty(src);
  std::memmove(target, src, stringLen(src) + 1);
}

bool XMLString::copyNString(XMLCh *target, const XMLCh *src, XMLSize_t maxChars) {
  src = orEmpty(src);
  XMLSize_t length = stringLen(src);
  bool fits = length <= maxChars;
  XMLSize_t n = fits ? length : maxChars;
  // Reading src[n] is valid because a text that does not fit has more than n units. With 'A',
  // D83D, DE00 and maxChars 2, the cut would fall inside the pair, so n drops to 1 and only "A" is
  // kept.
  if (!fits && n > 0 && detail::isHighSurrogate(src[n - 1]) && detail::isLowSurrogate(src[n])) {
    --n;
  }
  std::memmove(target, src, n * sizeof(XMLCh));
  target[n] = 0;
  return fits;
}

void XMLString::catString(XMLCh *target, const XMLCh *src) {
  // Copying starts on the old terminator of `target`, which must have room for both texts and one
  // terminator.
  copyString(target + stringLen(target), src);
}

void XMLString::catString(char *target, const char *src) {
  copyString(target + stringLen(target), src);
}

bool XMLString::subString(XMLCh *target, const XMLCh *src, XMLSize_t startIndex,
                          XMLSize_t endIndex) {
  XMLSize_t length = stringLen(src);
  // Together the two tests give startIndex <= endIndex <= length, so the unsigned subtraction
  // below cannot wrap. The range 1 to 3 of "abcd" is "bc", and equal indexes give the empty text.
  if (startIndex > endIndex || endIndex > length) {
    return false;
  }
  std::memmove(target, src + startIndex, (endIndex - startIndex) * sizeof(XMLCh));
  target[endIndex - startIndex] = 0;
  return true;
}

// --- comparison --------------------------------------------------------------------------

bool XMLString::equals(const XMLCh *str1, const XMLCh *str2) {
  return compareString(str1, str2) == 0;
}

bool XMLString::equals(const char *str1, const char *str2) {
  return std::strcmp(orEmpty(str1), orEmpty(str2)) == 0;
}

bool XMLString::equalsN(const XMLCh *str1, const XMLCh *str2, XMLSize_t n) {
  return compareNString(str1, str2, n) == 0;
}

int XMLString::compareString(const XMLCh *str1, const XMLCh *str2) {
  // The cast yields the largest XMLSize_t, so in practice the terminator ends the comparison.
  return compareNString(str1, str2, static_cast<XMLSize_t>(-1));
}

int XMLString::compareString(const char *str1, const char *str2) {
  return std::strcmp(orEmpty(str1), orEmpty(str2));
}

int XMLString::compareNString(const XMLCh *str1, const XMLCh *str2, XMLSize_t maxChars) {
  str1 = orEmpty(str1);
  str2 = orEmpty(str2);
  for (XMLSize_t i = 0; i < maxChars; ++i) {
    if (str1[i] != str2[i]) {
      // The order is by UTF-16 unit, not by code point: U+10000 starts with D800 and so sorts
      // before U+FFFD.
      return static_cast<int>(str1[i]) - static_cast<int>(str2[i]);
    }
    // Both texts end here, since the units are known to be equal. Stopping is required, as a later
    // index would lie past the terminators.
    if (str1[i] == 0) {
      return 0;
    }
  }
  return 0;
}

int XMLString::compareIString(const XMLCh *str1, const XMLCh *str2) {
  return compareNIString(str1, str2, static_cast<XMLSize_t>(-1));
}

int XMLString::compareNIString(const XMLCh *str1, const XMLCh *str2, XMLSize_t maxChars) {
  // The service takes over as soon as it exists, so the same two texts can compare differently
  // before and after it is set: the fallback below folds only ASCII letters.
  if (XMLPlatformUtils::fgTransService != nullptr) {
    return XMLPlatformUtils::fgTransService->compareNIString(str1, str2, maxChars);
  }
  str1 = orEmpty(str1);
  str2 = orEmpty(str2);
  for (XMLSize_t i = 0; i < maxChars; ++i) {
    XMLCh a = foldASCII(str1[i]);
    XMLCh b = foldASCII(str2[i]);
    if (a != b) {
      return static_cast<int>(a) - static_cast<int>(b);
    }
    if (a == 0) {
      return 0;
    }
  }
  return 0;
}

int XMLString::compareIString(const char *str1, const char *str2) {
  // Unsigned bytes make those from 0x80 up sort after ASCII even where plain char is signed.
  const auto *a = reinterpret_cast<const unsigned char *>(orEmpty(str1));
  const auto *b = reinterpret_cast<const unsigned char *>(orEmpty(str2));
  for (;; ++a, ++b) {
    int ca = (*a >= 'a' && *a <= 'z') ? *a - 0x20 : *a;
    int cb = (*b >= 'a' && *b <= 'z') ? *b - 0x20 : *b;
    // Testing ca alone is enough for the end: if only one text has ended, the values already
    // differ.
    if (ca != cb || ca == 0) {
      return ca - cb;
    }
  }
}

bool XMLString::startsWith(const XMLCh *toTest, const XMLCh *prefix) {
  XMLSize_t n = stringLen(prefix);
  // The length test comes first so that the shorter text is refused without a comparison. An empty
  // prefix compares zero units and matches.
  return n <= stringLen(toTest) && compareNString(toTest, prefix, n) == 0;
}

// Folds ASCII only, even when a transcoding service is set, unlike compareNIString.
bool XMLString::startsWithI(const XMLCh *toTest, const XMLCh *prefix) {
  toTest = orEmpty(toTest);
  prefix = orEmpty(prefix);
  for (; *prefix != 0; ++prefix, ++toTest) {
    if (*toTest == 0 || foldASCII(*toTest) != foldASCII(*prefix)) {
      return false;
    }
  }
  return true;
}

bool XMLString::endsWith(const XMLCh *toTest, const XMLCh *suffix) {
  XMLSize_t length = stringLen(toTest);
  XMLSize_t n = stringLen(suffix);
  // n <= length must hold before the subtraction, which would wrap otherwise. For "a.xml" and
  // ".xml" the comparison starts at index 1.
  return n <= length && compareNString(toTest + (length - n), suffix, n) == 0;
}

// --- searching -----------------------------------------------------------------------------

int XMLString::indexOf(const XMLCh *toSearch, XMLCh ch) {
  toSearch = orEmpty(toSearch);
  // The loop ends at the terminator before comparing it, so a search for the character 0 gives -1.
  for (int i = 0; toSearch[i] != 0; ++i) {
    if (toSearch[i] == ch) {
      return i;
    }
  }
  return -1;
}

int XMLString::indexOf(const char *toSearch, char ch) {
  toSearch = orEmpty(toSearch);
  for (int i = 0; toSearch[i] != 0; ++i) {
    if (toSearch[i] == ch) {
      return i;
    }
  }
  return -1;
}

int XMLString::lastIndexOf(const XMLCh *toSearch, XMLCh ch) {
  toSearch = orEmpty(toSearch);
  int found = -1;
  for (int i = 0; toSearch[i] != 0; ++i) {
    if (toSearch[i] == ch) {
      found = i;
    }
  }
  return found;
}

int XMLString::patternMatch(const XMLCh *toSearch, const XMLCh *pattern) {
  XMLSize_t length = stringLen(toSearch);
  XMLSize_t n = stringLen(pattern);
  if (n > length) {
    return -1;
  }
  // The last start tried is length - n, which leaves exactly n units to compare. Searching "ababc"
  // for "abc" fails at 0 and 1 and returns 2.
  for (XMLSize_t i = 0; i + n <= length; ++i) {
    if (compareNString(toSearch + i, pattern, n) == 0) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// --- white space and case -------------------------------------------------------------------

bool XMLString::isAllWhiteSpace(const XMLCh *toCheck) {
  for (toCheck = orEmpty(toCheck); *toCheck != 0; ++toCheck) {
    if (!isXMLSpace(*toCheck)) {
      return false;
    }
  }
  return true;
}

void XMLString::trim(XMLCh *toTrim) {
  if (toTrim == nullptr) {
    return;
  }
  XMLSize_t length = stringLen(toTrim);
  XMLSize_t start = 0;
  while (start < length && isXMLSpace(toTrim[start])) {
    ++start;
  }
  XMLSize_t end = length;
  // Stopping at `start` covers a text that is all white space: both indexes equal length and the
  // result is empty.
  while (end > start && isXMLSpace(toTrim[end - 1])) {
    --end;
  }
  // The ranges overlap whenever leading space is removed, which rules out memcpy.
  std::memmove(toTrim, toTrim + start, (end - start) * sizeof(XMLCh));
  toTrim[end - start] = 0;
}

void XMLString::trim(char *toTrim) {
  if (toTrim == nullptr) {
    return;
  }
  XMLSize_t length = stringLen(toTrim);
  XMLSize_t start = 0;
  // Bytes of multi-byte UTF-8 characters are 0x80 or higher and never count as white space, so
  // trimming cannot split a character.
  while (start < length && isXMLSpace(static_cast<unsigned char>(toTrim[start]))) {
    ++start;
  }
  XMLSize_t end = length;
  while (end > start && isXMLSpace(static_cast<unsigned char>(toTrim[end - 1]))) {
    --end;
  }
  std::memmove(toTrim, toTrim + start, end - start);
  toTrim[end - start] = 0;
}

void XMLString::upperCaseASCII(XMLCh *toUpperCase) {
  for (; toUpperCase != nullptr && *toUpperCase != 0; ++toUpperCase) {
    *toUpperCase = foldASCII(*toUpperCase);
  }
}

void XMLString::lowerCaseASCII(XMLCh *toLowerCase) {
  for (; toLowerCase != nullptr && *toLowerCase != 0; ++toLowerCase) {
    if (*toLowerCase >= u'A' && *toLowerCase <= u'Z') {
      *toLowerCase = static_cast<XMLCh>(*toLowerCase + 0x20);
    }
  }
}

// --- numbers ---------------------------------------------------------------------------------

bool XMLString::binToText(unsigned int toFormat, XMLCh *toFill, XMLSize_t maxChars,
                          unsigned int radix) {
  return formatNumber(toFormat, false, toFill, maxChars, radix);
}

bool XMLString::binToText(unsigned long toFormat, XMLCh *toFill, XMLSize_t maxChars,
                          unsigned int radix) {
  return formatNumber(toFormat, false, toFill, maxChars, radix);
}

bool XMLString::binToText(unsigned long long toFormat, XMLCh *toFill, XMLSize_t maxChars,
                          unsigned int radix) {
  return formatNumber(toFormat, false, toFill, maxChars, radix);
}

bool XMLString::binToText(int toFormat, XMLCh *toFill, XMLSize_t maxChars, unsigned int radix) {
  // The sign is passed separately, so a negative value is not shown in two's complement: -255 in
  // radix 16 gives "-FF".
  return formatNumber(magnitudeOf(toFormat), toFormat < 0, toFill, maxChars, radix);
}

bool XMLString::binToText(long toFormat, XMLCh *toFill, XMLSize_t maxChars, unsigned int radix) {
  return formatNumber(magnitudeOf(toFormat), toFormat < 0, toFill, maxChars, radix);
}

bool XMLString::binToText(long long toFormat, XMLCh *toFill, XMLSize_t maxChars,
                          unsigned int radix) {
  return formatNumber(magnitudeOf(toFormat), toFormat < 0, toFill, maxChars, radix);
}

bool XMLString::textToBin(const XMLCh *toConvert, unsigned int &toFill) {
  const XMLCh *p = orEmpty(toConvert);
  while (isXMLSpace(*p)) {
    ++p;
  }
  // At least one digit is required, and a sign is refused: "", "+5" and "-5" all fail here.
  if (*p < u'0' || *p > u'9') {
    return false;
  }
  unsigned long long value = 0;
  for (; *p >= u'0' && *p <= u'9'; ++p) {
    value = value * 10 + (*p - u'0');
    // Checking after each digit keeps the 64-bit accumulator far from overflow. "4294967295"
    // passes and "4294967296" is refused.
    if (value > 0xFFFFFFFFULL) {
      return false;
    }
  }
  while (isXMLSpace(*p)) {
    ++p;
  }
  // Anything after the trailing white space fails, as in "12 34". `toFill` is assigned only past
  // this point, so a failure leaves it alone.
  if (*p != 0) {
    return false;
  }
  toFill = static_cast<unsigned int>(value);
  return true;
}

// --- the local code page --------------------------------------------------------------------

bool XMLString::transcode(const XMLCh *toTranscode, char *toFill, XMLSize_t maxChars,
                          MemoryManager *) {
  if (toFill == nullptr) {
    return false;
  }
  // Clearing comes before the source is read, so the two buffers must not overlap.
  toFill[0] = 0;
  XMLSize_t length = 0;
  XMLSize_t bad = 0;
  // The length pass rejects both bad and oversized text before anything is written, so no partial
  // conversion is left in `toFill`.
  if (!utf8Length(orEmpty(toTranscode), length, bad) || length > maxChars) {
    return false;
  }
  writeUtf8(orEmpty(toTranscode), toFill);
  return true;
}

bool XMLString::transcode(const char *toTranscode, XMLCh *toFill, XMLSize_t maxChars,
                          MemoryManager *) {
  if (toFill == nullptr) {
    return false;
  }
  toFill[0] = 0;
  XMLSize_t length = 0;
  XMLSize_t bad = 0;
  // `length` counts UTF-16 units, so a character outside the basic plane uses up 2 of maxChars.
  if (!utf16Length(orEmpty(toTranscode), length, bad) || length > maxChars) {
    return false;
  }
  writeUtf16(orEmpty(toTranscode), toFill);
  return true;
}

char *XMLString::transcode(const XMLCh *toTranscode, MemoryManager *manager) {
  if (toTranscode == nullptr) {
    return nullptr;
  }
  XMLSize_t length = 0;
  XMLSize_t bad = 0;
  if (!utf8Length(toTranscode, length, bad)) {
    // `bad` is the index of the surrogate: 'A' followed by D800 is reported as U+D800 at index 1.
    throwTranscoding(u"The lone surrogate U+" + hex(toTranscode[bad], 4) + u" at index " +
                         decimal(bad) + u" cannot be written in UTF-8",
                     manager);
  }
  // Allocation follows validation, so the throw above has no buffer to free.
  auto *out = static_cast<char *>(orDefault(manager)->allocate(length + 1));
  writeUtf8(toTranscode, out);
  return out;
}

XMLCh *XMLString::transcode(const char *toTranscode, MemoryManager *manager) {
  if (toTranscode == nullptr) {
    return nullptr;
  }
  XMLSize_t length = 0;
  XMLSize_t bad = 0;
  if (!utf16Length(toTranscode, length, bad)) {
    // The cast stops a byte such as 0xFF from sign-extending into a long run of F digits.
    throwTranscoding(u"The byte 0x" + hex(static_cast<unsigned char>(toTranscode[bad]), 2) +
                         u" at offset " + decimal(bad) +
                         u" does not start a well-formed UTF-8 sequence",
                     manager);
  }
  auto *out = static_cast<XMLCh *>(orDefault(manager)->allocate((length + 1) * sizeof(XMLCh)));
  writeUtf16(toTranscode, out);
  return out;
}

// --- messages ---------------------------------------------------------------------------------

bool XMLString::replaceTokens(XMLCh *errText, XMLSize_t maxChars, const XMLCh *text1,
                              const XMLCh *text2, const XMLCh *text3, const XMLCh *text4,
                              MemoryManager *manager) {
  if (errText == nullptr || maxChars == 0) {
    return false;
  }
  // Resolved once, so the copy of the pattern is allocated and released through the same manager.
  manager = orDefault(manager);
  // The text is rewritten in place, so the pattern is read from a copy.
  XMLCh *pattern = replicate(errText, manager);
  const XMLCh *texts[4] = {text1, text2, text3, text4};
  // One unit is held back for the terminator; maxChars is at least 1 here, so this cannot wrap.
  const XMLSize_t limit = maxChars - 1;
  XMLSize_t out = 0;
  bool cut = false;

  auto put = [&](XMLCh c) {
    // `cut` is set only when a unit is refused, so a result of exactly `limit` units counts as
    // complete. "{0}!" with "ab" gives "ab!" and true for maxChars 4, but "ab" and false for
    // maxChars 3.
    if (out == limit) {
      cut = true;
      return false;
    }
    errText[out++] = c;
    return true;
  };

  for (const XMLCh *p = pattern; *p != 0 && !cut;) {
    // The tests run left to right and stop at the first mismatch, so a text ending in "{" or "{1"
    // is not read past its terminator.
    if (p[0] == u'{' && p[1] >= u'0' && p[1] <= u'3' && p[2] == u'}' &&
        texts[p[1] - u'0'] != nullptr) {
      // Output goes straight into errText while the texts are still being read, so text1 to text4
      // must not point into errText.
      for (const XMLCh *t = texts[p[1] - u'0']; *t != 0 && put(*t); ++t) {
      }
      p += 3;
      continue;
    }
    put(*p++);
  }
  // A pair whose low half did not fit is dropped whole.
  if (cut && out > 0 && detail::isHighSurrogate(errText[out - 1])) {
    --out;
  }
  errText[out] = 0;
  release(&pattern, manager);
  return !cut;
}

} // namespace tovra
