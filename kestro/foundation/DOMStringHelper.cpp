/*
 * Searches, slices, case-folds, compares and converts UTF-16 text, and moves it to and from the
 * local code page. The overloads for strings and terminated pointers mostly work out a length and
 * forward to one form that takes pointer and length, so the rules for empty input and misses live
 * there. Positions and lengths count 16-bit units, pairs of surrogates being joined only for code
 * point counts, locale comparison and substitution. Number and case functions append to their
 * result, while substring and trim replace it. Locale comparison relies on shared state that
 * initialize and terminate bracket, and falls back to plain unit order when there is no locale.
 */
#include "kestro/foundation/DOMStringHelper.hpp"

#include "kestro/foundation/KestroUTF16.hpp"
#include "kestro/foundation/KestroUnicode.hpp"
#include "tovra/util/XMLString.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <locale.h>
#include <mutex>

namespace kestro {

namespace {

using size_type = KestroDOMString::size_type;
// Given as a length to the transcoding functions, it means that the source is terminated and has
// to be measured.
constexpr size_type npos = KestroDOMString::npos;

// The collation locale and the manager its scratch buffers come from. The manager is
// set by DOMStringHelper::initialize, counted so that nested initialisations pair up;
// the locale is made on the first comparison that needs it (most runs sort nothing,
// and making it reads locale files), once for all threads.
locale_t s_collationLocale = static_cast<locale_t>(nullptr);
// Kept apart from the locale pointer because newlocale may fail: a null locale with this flag set
// means it was tried, and it is not tried again on every comparison.
std::atomic<bool> s_collationLocaleMade{false};
// Held while the locale is made or freed; readers that find the flag set do not take it.
std::mutex s_collationLocaleMutex;
// Borrowed from the first initialize call, so that manager has to stay alive until the matching
// last terminate.
MemoryManager *s_collationManager = nullptr;
// A plain int read without the lock, so initialize and terminate belong where no other thread is
// comparing.
int s_initializeCount = 0;


// Shifts a to z alone, as 0x61 to 0x41; accented and other non-ASCII letters pass through
// unchanged.
constexpr KestroDOMChar toUpperASCII(KestroDOMChar c) noexcept {
  return c >= KestroUnicode::charLetter_a && c <= KestroUnicode::charLetter_z
             ? static_cast<KestroDOMChar>(c - 0x20)
             : c;
}

constexpr KestroDOMChar toLowerASCII(KestroDOMChar c) noexcept {
  return c >= KestroUnicode::charLetter_A && c <= KestroUnicode::charLetter_Z
             ? static_cast<KestroDOMChar>(c + 0x20)
             : c;
}

// Length decides before content, so "b" sorts before "aa". This gives a cheap, consistent order,
// not a dictionary one. For equal lengths the result is the difference of the first pair of units
// that differ after folding, so callers may rely on its sign but not on its being -1 or 1.
template <class Fold>
int compareLengthFirst(const KestroDOMChar *lhs, size_type lhsLen, const KestroDOMChar *rhs,
                       size_type rhsLen, Fold fold) noexcept {
  if (lhsLen < rhsLen) {
    return -1;
  }
  if (lhsLen > rhsLen) {
    return 1;
  }
  for (size_type i = 0; i < lhsLen; ++i) {
    const int l = fold(lhs[i]);
    const int r = fold(rhs[i]);
    if (l != r) {
      return l - r;
    }
  }
  return 0;
}

template <class Convert>
KestroDOMString &convertCase(const KestroDOMChar *units, size_type count, KestroDOMString &result,
                             Convert convert) {
  // Marks where the new text begins, so that only the appended part is converted: "Xy" with "ab"
  // added in upper case becomes "XyAB". The iterators below are taken after the append because
  // growing the string may move its storage.
  const size_type start = result.length();
  result.append(units, count);
  std::transform(result.begin() + start, result.end(), result.begin() + start, convert);
  return result;
}

// UTF-16 as terminated code points, pairs combined; a lone surrogate keeps
// its value. Short texts stay in the object; longer ones allocate.
class WideBuffer {
public:
  explicit WideBuffer(MemoryManager &manager) : m_long(manager) {}

  // The pointer returned leads into this object, so it holds only until the next fill or the
  // object's end.
  const wchar_t *fill(const KestroDOMChar *units) {
    const size_type length = KestroDOMString::length(units);
    wchar_t *out = m_short;
    // A text of 127 units still fits the array with its terminator, while 128 units go to the
    // vector. Joining pairs can only shorten the text, so length + 1 is enough in both cases.
    if (length >= s_shortLength) {
      m_long.resize(static_cast<std::size_t>(length) + 1);
      out = m_long.data();
    }
    std::size_t n = 0;
    for (size_type i = 0; i < length; ++i) {
      const KestroDOMChar c = units[i];
      // The bound is tested before the next unit is read, so a high surrogate at the very end is
      // copied as it is. 0xD83D followed by 0xDE00 becomes the single value 0x1F600, and the extra
      // increment steps over the low half.
      if (KestroUTF16::isHighSurrogate(c) && i + 1 < length &&
          KestroUTF16::isLowSurrogate(units[i + 1])) {
        out[n++] = static_cast<wchar_t>(KestroUTF16::joinSurrogates(c, units[i + 1]));
        ++i;
      } else {
        out[n++] = static_cast<wchar_t>(c);
      }
    }
    out[n] = L'\0';
    return out;
  }

private:
  static constexpr size_type s_shortLength = 128;
  wchar_t m_short[s_shortLength];
  KestroVector<wchar_t> m_long;
};

// Writes no terminator and returns the number of units written, so callers have to pass that count
// on. The buffer must have room for every digit and a sign.
template <class Integer> size_type writeDigits(Integer value, int base, KestroDOMChar *buffer) {
  // Enough for 64 bits in base 2 with a sign, the longest output a 64-bit value can have, so the
  // conversion's error code needs no check.
  char digits[72];
  const std::to_chars_result converted = std::to_chars(digits, digits + sizeof digits, value, base);
  const size_type count = static_cast<size_type>(converted.ptr - digits);
  for (size_type i = 0; i < count; ++i) {
    const char d = digits[i];
    // std::to_chars writes hexadecimal letters in lower case; they are raised here, so 255 in base
    // 16 comes out as "FF".
    buffer[i] = static_cast<KestroDOMChar>(d >= 'a' && d <= 'z' ? d - 'a' + 'A' : d);
  }
  return count;
}

// A terminated copy of `count` units, for calls that read up to a terminator.
const KestroDOMChar *terminatedCopy(const KestroDOMChar *source, size_type count,
                                    KestroVector<KestroDOMChar> &storage) {
  // Expects empty storage, since the units are added at its end but the pointer returned is to its
  // start. That pointer is good for as long as the caller keeps storage alive and unchanged.
  storage.reserve(static_cast<std::size_t>(count) + 1);
  storage.insert(storage.end(), source, source + count);
  storage.push_back(0);
  return storage.data();
}

bool transcodeInto(const KestroDOMChar *terminated, std::size_t maxBytes, CharVectorType &target) {
  // Overwrites whatever an earlier attempt left with zeros. The one byte beyond maxBytes stays
  // available for the terminator, which finishBytes later looks for.
  target.assign(maxBytes + 1, '\0');
  MemoryManager &manager = target.getMemoryManager();
  return tovra::XMLString::transcode(terminated, target.data(), maxBytes, &manager);
}

void finishBytes(CharVectorType &target, bool terminate) {
  // The vector was sized for the worst case, so it is cut back to the text actually written before
  // the optional terminator goes on.
  target.resize(std::strlen(target.data()));
  if (terminate) {
    target.push_back('\0');
  }
}

// Converts one code point at a time, so that a unit the local code page
// cannot hold costs one substitution byte and no more, and a surrogate pair is
// never split into two substitutions.
void transcodeEachCodePoint(const KestroDOMChar *source, size_type length, CharVectorType &target,
                            char substitution) {
  // The failed attempts at converting the whole text left their bytes here.
  target.clear();
  MemoryManager &manager = target.getMemoryManager();
  for (size_type i = 0; i < length; ++i) {
    // Room for a surrogate pair and the terminator the converter reads up to.
    KestroDOMChar one[3] = {source[i], 0, 0};
    if (KestroUTF16::isHighSurrogate(source[i]) && i + 1 < length &&
        KestroUTF16::isLowSurrogate(source[i + 1])) {
      one[1] = source[i + 1];
      ++i;
    }
    // Eight bytes for one code point and a ninth that stays zero, so that strlen finds the end. It
    // is declared inside the loop to start out clean for every code point.
    char bytes[9] = {};
    if (tovra::XMLString::transcode(one, bytes, sizeof bytes - 1, &manager)) {
      target.insert(target.end(), bytes, bytes + std::strlen(bytes));
    } else {
      target.push_back(substitution);
    }
  }
}

// Tries the text as a whole first and goes code point by code point only when that fails and a
// substitution was given. With '?' and a code page that has no euro sign, "5€" becomes "5?". A
// null substitution means the caller wants failure reported instead.
bool transcodeToLocal(const KestroDOMChar *source, size_type length, CharVectorType &target,
                      bool terminate, const char *substitution) {
  target.clear();
  // Nothing to convert counts as success. The first unit is looked at only for a terminated
  // source, where it alone shows that the text is empty.
  if (source == nullptr || length == 0 || (length == npos && *source == 0)) {
    if (terminate) {
      target.push_back('\0');
    }
    return true;
  }
  // Declared at this level because terminated may point into it until the last conversion below.
  KestroVector<KestroDOMChar> storage(target.getMemoryManager());
  const KestroDOMChar *terminated = source;
  // A terminated source is used in place and measured only to size the output. One with an
  // explicit length may be a slice with more text right behind it, so it is copied and terminated
  // first.
  if (length == npos) {
    length = KestroDOMString::length(source);
  } else {
    terminated = terminatedCopy(source, length, storage);
  }
  // One byte per unit first, which is all ASCII text needs; on failure once
  // more with room for the longest encoding, which the local code page never
  // exceeds (four bytes per unit), so a second failure means the text does
  // not convert.
  bool converted = transcodeInto(terminated, length, target) ||
                   transcodeInto(terminated, std::size_t{4} * length, target);
  if (converted) {
    finishBytes(target, terminate);
    return true;
  }
  // On failure the target is left empty, without a terminator even when one was asked for, so
  // callers have to check the return value before using it as a C string.
  if (substitution == nullptr) {
    target.clear();
    return false;
  }
  transcodeEachCodePoint(terminated, length, target, *substitution);
  if (terminate) {
    target.push_back('\0');
  }
  return true;
}

} // namespace

// --- process-wide state ---------------------------------------------------------------

void DOMStringHelper::initialize(MemoryManager &manager) {
  // Only the outermost call sets the manager; a nested call just raises the count, and the manager
  // it passes is not used.
  if (s_initializeCount++ > 0) {
    return;
  }
  s_collationManager = &manager;
}

// Null before initialize, after the last terminate, or when the system could not make the locale;
// callers need a fallback for it.
locale_t DOMStringHelper::collationLocale() {
  if (s_initializeCount == 0) {
    return static_cast<locale_t>(nullptr);
  }
  // The acquire pairs with the release store below: a thread that sees the flag set also sees the
  // finished locale pointer, and so can skip the lock.
  if (!s_collationLocaleMade.load(std::memory_order_acquire)) {
    const std::lock_guard<std::mutex> lock(s_collationLocaleMutex);
    // Another thread may have made the locale while this one waited for the lock. The mutex
    // already orders the two, so a relaxed load is enough.
    if (!s_collationLocaleMade.load(std::memory_order_relaxed)) {
      s_collationLocale = newlocale(LC_COLLATE_MASK, "", static_cast<locale_t>(nullptr));
      // Stored after the pointer and even when that is null, so a failure is remembered until
      // terminate.
      s_collationLocaleMade.store(true, std::memory_order_release);
    }
  }
  return s_collationLocale;
}

void DOMStringHelper::terminate() {
  // The first test keeps an unmatched call from taking the count below zero. After two
  // initialisations the first terminate brings it from 2 to 1 and returns, and the second reaches
  // 0 and releases the state.
  if (s_initializeCount == 0 || --s_initializeCount > 0) {
    return;
  }
  {
    const std::lock_guard<std::mutex> lock(s_collationLocaleMutex);
    // Null when no comparison ever asked for the locale or when making it failed; freelocale must
    // not be given that.
    if (s_collationLocale != static_cast<locale_t>(nullptr)) {
      freelocale(s_collationLocale);
      s_collationLocale = static_cast<locale_t>(nullptr);
    }
    // Without this, a later initialize would find the flag set and use the null pointer instead of
    // making a new locale.
    s_collationLocaleMade.store(false, std::memory_order_release);
  }
  s_collationManager = nullptr;
}

// Leaves the buffer unterminated and returns the units written. The buffer needs at least 20
// units, the length of -9223372036854775808.
DOMStringHelper::size_type DOMStringHelper::formatInteger(std::int64_t value,
                                                          KestroDOMChar *buffer) noexcept {
  return writeDigits(value, 10, buffer);
}

// --- lengths -------------------------------------------------------------------------------

size_type codePointLength(const KestroDOMChar *units, size_type len) noexcept {
  // A surrogate pair counts once and a lone surrogate also counts once, so "a" followed by 0xD83D
  // 0xDE00 gives 2 from three units.
  size_type count = 0;
  for (size_type i = 0; i < len; ++i, ++count) {
    if (KestroUTF16::isHighSurrogate(units[i]) && i + 1 < len &&
        KestroUTF16::isLowSurrogate(units[i + 1])) {
      ++i;
    }
  }
  return count;
}

// --- searching ------------------------------------------------------------------------------

size_type indexOf(const KestroDOMChar *str, size_type len, const KestroDOMChar *sub,
                  size_type subLen) noexcept {
  // An empty sub is found at 0, while a miss gives len, which is also what std::search yields by
  // returning end. Callers test for a miss by comparing with len.
  if (subLen == 0) {
    return 0;
  }
  if (subLen > len) {
    return len;
  }
  const KestroDOMChar *end = str + len;
  const KestroDOMChar *found = std::search(str, end, sub, sub + subLen);
  return static_cast<size_type>(found - str);
}

size_type indexOf(const KestroDOMString &str, const KestroDOMString &sub) noexcept {
  // Differs from the pointer form above: an empty sub here counts as not found and gives the
  // length, not 0.
  if (str.empty() || sub.empty()) {
    return str.length();
  }
  return indexOf(str.c_str(), str.length(), sub.c_str(), sub.length());
}

size_type indexOf(const KestroDOMChar *str, KestroDOMChar unit) noexcept {
  if (str == nullptr) {
    return 0;
  }
  // The terminator ends the scan, so a miss gives the length of the string.
  size_type i = 0;
  while (str[i] != 0 && str[i] != unit) {
    ++i;
  }
  return i;
}

size_type indexOf(const KestroDOMString &str, KestroDOMChar unit) noexcept {
  const KestroDOMChar *found = std::find(str.begin(), str.end(), unit);
  return static_cast<size_type>(found - str.begin());
}

size_type lastIndexOf(const KestroDOMChar *str, KestroDOMChar unit) noexcept {
  // i runs one ahead of the position tested, which lets the unsigned counter stop at 0 without
  // wrapping. A miss gives the length, as in indexOf.
  const size_type len = KestroDOMString::length(str);
  for (size_type i = len; i > 0; --i) {
    if (str[i - 1] == unit) {
      return i - 1;
    }
  }
  return len;
}

size_type lastIndexOf(const KestroDOMString &str, KestroDOMChar unit) noexcept {
  for (size_type i = str.length(); i > 0; --i) {
    if (str[i - 1] == unit) {
      return i - 1;
    }
  }
  return str.length();
}

bool startsWith(const KestroDOMChar *str, size_type len, const KestroDOMChar *prefix,
                size_type prefixLen) noexcept {
  // Every string starts with the empty prefix; endsWith answers the opposite for an empty suffix.
  if (prefixLen == 0) {
    return true;
  }
  if (prefixLen > len) {
    return false;
  }
  // equals reads prefixLen units from both sides, which the length test above has made sure str
  // has.
  return equals(str, prefix, prefixLen);
}

bool startsWith(const KestroDOMString &str, const KestroDOMString &prefix) noexcept {
  return startsWith(str.c_str(), str.length(), prefix.c_str(), prefix.length());
}

bool startsWith(const KestroDOMString &str, const KestroDOMChar *prefix) noexcept {
  return startsWith(str.c_str(), str.length(), prefix, KestroDOMString::length(prefix));
}

bool startsWith(const KestroDOMChar *str, const KestroDOMChar *prefix) noexcept {
  return startsWith(str, KestroDOMString::length(str), prefix, KestroDOMString::length(prefix));
}

bool endsWith(const KestroDOMChar *str, size_type len, const KestroDOMChar *suffix,
              size_type suffixLen) noexcept {
  // An empty suffix is answered with false. Ruling out a longer suffix also keeps the subtraction
  // below from wrapping.
  if (suffixLen == 0 || suffixLen > len) {
    return false;
  }
  return equals(str + (len - suffixLen), suffix, suffixLen);
}

bool endsWith(const KestroDOMString &str, const KestroDOMString &suffix) noexcept {
  return endsWith(str.c_str(), str.length(), suffix.c_str(), suffix.length());
}

bool endsWith(const KestroDOMString &str, const KestroDOMChar *suffix) noexcept {
  return endsWith(str.c_str(), str.length(), suffix, KestroDOMString::length(suffix));
}

bool endsWith(const KestroDOMChar *str, const KestroDOMChar *suffix) noexcept {
  return endsWith(str, KestroDOMString::length(str), suffix, KestroDOMString::length(suffix));
}

// --- substrings and case -------------------------------------------------------------

KestroDOMString &substring(const KestroDOMChar *units, KestroDOMString &result, size_type start,
                           size_type end) {
  const size_type len = KestroDOMString::length(units);
  // An end past the text is clamped, so 1 to 99 of "hello" gives "ello"; a start at or past the
  // end empties the result.
  if (end > len) {
    end = len;
  }
  if (start >= end) {
    result.clear();
    return result;
  }
  // The source may lie inside result's own buffer, which assign could overwrite or move while
  // still reading it. The slice is built aside with the same manager and then swapped in.
  if (units >= result.c_str() && units < result.c_str() + result.length()) {
    KestroDOMString copy(units + start, result.getMemoryManager(), end - start);
    result.swap(copy);
    return result;
  }
  return result.assign(units + start, end - start);
}

KestroDOMString &substring(const KestroDOMString &str, KestroDOMString &result, size_type start,
                           size_type end) {
  const size_type len = str.length();
  if (end > len) {
    end = len;
  }
  if (start >= end) {
    result.clear();
    return result;
  }
  // The bounds turn into a position and a count: 2 to 5 is passed as position 2, count 3.
  return result.assign(str, start, end - start);
}

KestroDOMString &toLowerCaseASCII(const KestroDOMChar *units, KestroDOMString &result) {
  return convertCase(units, KestroDOMString::length(units), result, toLowerASCII);
}

KestroDOMString &toLowerCaseASCII(const KestroDOMString &str, KestroDOMString &result) {
  if (str.empty()) {
    result.assign(str);
    return result;
  }
  // Appending to result would change the very text being read, so the source is copied first.
  if (&str == &result) {
    const KestroDOMString copy(str, str.getMemoryManager());
    return convertCase(copy.c_str(), copy.length(), result, toLowerASCII);
  }
  return convertCase(str.c_str(), str.length(), result, toLowerASCII);
}

KestroDOMString &toLowerCaseASCII(KestroDOMString &str) {
  // ASCII case changes keep the length, so the text can be rewritten where it stands.
  std::transform(str.begin(), str.end(), str.begin(), toLowerASCII);
  return str;
}

KestroDOMString &toUpperCaseASCII(const KestroDOMChar *units, KestroDOMString &result) {
  return convertCase(units, KestroDOMString::length(units), result, toUpperASCII);
}

KestroDOMString &toUpperCaseASCII(const KestroDOMString &str, KestroDOMString &result) {
  if (str.empty()) {
    result.assign(str);
    return result;
  }
  // The same precaution as in toLowerCaseASCII: read from a copy while result grows.
  if (&str == &result) {
    const KestroDOMString copy(str, str.getMemoryManager());
    return convertCase(copy.c_str(), copy.length(), result, toUpperASCII);
  }
  return convertCase(str.c_str(), str.length(), result, toUpperASCII);
}

KestroDOMString &toUpperCaseASCII(KestroDOMString &str) {
  std::transform(str.begin(), str.end(), str.begin(), toUpperASCII);
  return str;
}

// --- comparison -------------------------------------------------------------------------

int compare(const KestroDOMChar *lhs, size_type lhsLen, const KestroDOMChar *rhs,
            size_type rhsLen) noexcept {
  // The identity fold leaves the units as they are, so this is the exact form of the length-first
  // order.
  return compareLengthFirst(lhs, lhsLen, rhs, rhsLen, [](KestroDOMChar c) { return c; });
}

int compare(const CharVectorType &lhs, const CharVectorType &rhs) noexcept {
  if (lhs.size() != rhs.size()) {
    return lhs.size() < rhs.size() ? -1 : 1;
  }
  for (std::size_t i = 0; i < lhs.size(); ++i) {
    if (lhs[i] != rhs[i]) {
      // The casts fix the order whatever the signedness of plain char: byte 0xE9 counts as -23 and
      // sorts before 'a'.
      return static_cast<signed char>(lhs[i]) - static_cast<signed char>(rhs[i]);
    }
  }
  return 0;
}

int compareIgnoreCaseASCII(const KestroDOMChar *lhs, size_type lhsLen, const KestroDOMChar *rhs,
                           size_type rhsLen) noexcept {
  // Folding up rather than down matters for the order: '_' (0x5F) sorts after every letter, since
  // 'a' is compared as 0x41.
  return compareLengthFirst(lhs, lhsLen, rhs, rhsLen, toUpperASCII);
}

int compareIgnoreCaseASCII(const KestroDOMString &lhs, const KestroDOMString &rhs) noexcept {
  return compareIgnoreCaseASCII(lhs.c_str(), lhs.length(), rhs.c_str(), rhs.length());
}

int collationCompare(const KestroDOMChar *lhs, size_type lhsLen, const KestroDOMChar *rhs,
                     size_type rhsLen) noexcept {
  // Needs no locale: the first differing unit decides, and if one text is the start of the other,
  // the shorter comes first. Unlike compare, it puts "aa" before "b".
  const size_type common = std::min(lhsLen, rhsLen);
  for (size_type i = 0; i < common; ++i) {
    if (lhs[i] != rhs[i]) {
      return static_cast<int>(lhs[i]) - static_cast<int>(rhs[i]);
    }
  }
  if (lhsLen == rhsLen) {
    return 0;
  }
  return lhsLen < rhsLen ? -1 : 1;
}

int collationCompare(const KestroDOMChar *lhs, const KestroDOMChar *rhs) {
  // Stands in for a null argument, so null compares like an empty string.
  static const KestroDOMChar empty = 0;
  lhs = lhs == nullptr ? &empty : lhs;
  rhs = rhs == nullptr ? &empty : rhs;
  const locale_t locale = DOMStringHelper::collationLocale();
  if (locale == static_cast<locale_t>(nullptr)) {
    return collationCompare(lhs, KestroDOMString::length(lhs), rhs, KestroDOMString::length(rhs));
  }
  MemoryManager &manager =
      s_collationManager != nullptr ? *s_collationManager : KestroMemMgrs::getDefault();
  // Sorting compares the same short keys many times: keep them on the stack
  // and allocate only for long ones.
  WideBuffer wideLhs(manager);
  // A second buffer is needed because both converted texts must exist at once during the call
  // below.
  WideBuffer wideRhs(manager);
  // The locale may rank different texts as equal, so a 0 here does not prove that the units match.
  return wcscoll_l(wideLhs.fill(lhs), wideRhs.fill(rhs), locale);
}

int collationCompare(const KestroDOMString &lhs, const KestroDOMString &rhs) {
  return collationCompare(lhs.c_str(), rhs.c_str());
}

bool equals(const KestroDOMChar *p, const KestroDOMChar *q, size_type count) noexcept {
  // With a count of zero the pointers are not touched, because memcmp requires valid ones even
  // then.
  return count == 0 || std::memcmp(p, q, count * sizeof(KestroDOMChar)) == 0;
}

bool equalsIgnoreCaseASCII(const KestroDOMChar *p, const KestroDOMChar *q,
                           size_type count) noexcept {
  for (size_type i = 0; i < count; ++i) {
    if (toUpperASCII(p[i]) != toUpperASCII(q[i])) {
      return false;
    }
  }
  return true;
}

bool equalsIgnoreCaseASCII(const KestroDOMString &lhs, const KestroDOMString &rhs) noexcept {
  // The length test comes first because the loop reads that many units from both strings.
  return lhs.length() == rhs.length() &&
         equalsIgnoreCaseASCII(lhs.c_str(), rhs.c_str(), lhs.length());
}

// --- white space -------------------------------------------------------------------------

bool isXMLWhitespace(const KestroDOMString &str) noexcept {
  return isXMLWhitespace(str.c_str(), 0, str.length());
}

bool isXMLWhitespace(const KestroDOMChar *units, size_type start, size_type count) noexcept {
  // count is a number of units, not an end: start 2 and count 3 test positions 2, 3 and 4. An
  // empty range counts as white space.
  for (size_type i = start; i < start + count; ++i) {
    if (!KestroXMLChar::isWhitespace(units[i])) {
      return false;
    }
  }
  return true;
}

KestroDOMString &trim(const KestroDOMString &str, KestroDOMString &result) {
  const size_type len = str.length();
  if (len == 0) {
    result.clear();
    return result;
  }
  size_type first = 0;
  while (first < len && KestroXMLChar::isWhitespace(str[first])) {
    ++first;
  }
  size_type last = len;
  // Stopping at first keeps an all-white text from being scanned past its start: both bounds then
  // meet at len and substring empties the result. For " a b " they are 1 and 4, which leaves "a
  // b".
  while (last > first && KestroXMLChar::isWhitespace(str[last - 1])) {
    --last;
  }
  return substring(str, result, first, last);
}

// --- numbers ---------------------------------------------------------------------------------

unsigned long WideStringToUnsignedLong(const KestroDOMChar *units) noexcept {
  // Null and invalid text both give 0, so a caller cannot tell them from a real zero.
  if (units == nullptr || !DoubleSupport::isValid(units)) {
    return 0;
  }
  const KestroDOMChar *p = units;
  while (KestroXMLChar::isWhitespace(*p)) {
    ++p;
  }
  bool negative = false;
  if (*p == KestroUnicode::charHyphenMinus) {
    negative = true;
    ++p;
  }
  unsigned long value = 0;
  bool saturated = false;
  for (; *p >= KestroUnicode::charDigit_0 && *p <= KestroUnicode::charDigit_9; ++p) {
    const unsigned long digit = static_cast<unsigned long>(*p - KestroUnicode::charDigit_0);
    // Tests for overflow before multiplying. With a 32-bit long the limit is 4294967295: after
    // 429496729 a digit 5 still fits, while for 6 the bound drops to 429496728 and the value
    // saturates. The loop goes on over the remaining digits so that what follows them is still
    // checked.
    if (value > (ULONG_MAX - digit) / 10) {
      saturated = true;
    } else {
      value = value * 10 + digit;
    }
  }
  // Only the end or white space may follow the digits; "12.5" stops at the point and gives 0, not
  // 12.
  if (*p != 0 && !KestroXMLChar::isWhitespace(*p)) {
    return 0;
  }
  // A negative whole number has no unsigned value: it saturates at 0 rather
  // than wrapping round to a huge one.
  if (negative) {
    return 0;
  }
  return saturated ? ULONG_MAX : value;
}

// Adds to what result already holds, so "x" and -42 give "x-42". The digits carry no terminator,
// hence the explicit count.
KestroDOMString &NumberToDOMString(long long value, KestroDOMString &result) {
  KestroDOMChar buffer[DOMStringHelper::s_maxIntegerLength];
  return result.append(buffer, writeDigits(value, 10, buffer));
}

KestroDOMString &NumberToDOMString(unsigned long long value, KestroDOMString &result) {
  KestroDOMChar buffer[DOMStringHelper::s_maxIntegerLength];
  return result.append(buffer, writeDigits(value, 10, buffer));
}

// Upper-case digits without prefix or padding; the longest value takes 16 units.
KestroDOMString &NumberToHexDOMString(unsigned long long value, KestroDOMString &result) {
  KestroDOMChar buffer[DOMStringHelper::s_maxIntegerLength];
  return result.append(buffer, writeDigits(value, 16, buffer));
}

KestroDOMString &NumberToHexDOMString(long long value, KestroDOMString &result) {
  // A negative value adds nothing and leaves result as it was.
  if (value < 0) {
    return result;
  }
  return NumberToHexDOMString(static_cast<unsigned long long>(value), result);
}

KestroDOMString &PointerToDOMString(const void *pointer, KestroDOMString &result) {
  char text[64];
  const int written = std::snprintf(text, sizeof text, "%p", pointer);
  // snprintf returns the length it wanted to write, which may exceed the buffer, or a negative
  // number on error. The two bounds stop at the 63 characters that can be there and skip the loop
  // on error.
  for (int i = 0; i < written && i < static_cast<int>(sizeof text) - 1; ++i) {
    result.push_back(static_cast<KestroDOMChar>(static_cast<unsigned char>(text[i])));
  }
  return result;
}

// --- vectors ----------------------------------------------------------------------------------

KestroDOMCharVectorType &MakeKestroDOMCharVector(const char *bytes, KestroDOMCharVectorType &vector,
                                                 bool transcode) {
  // Either way the vector comes back terminated; a failed conversion throws instead of returning
  // an empty one.
  if (transcode) {
    if (!TranscodeFromLocalCodePage(bytes, vector, true)) {
      throw KestroDOMString::TranscodingError();
    }
    return vector;
  }
  vector.clear();
  const size_type len = KestroDOMString::length(bytes);
  vector.reserve(static_cast<std::size_t>(len) + 1);
  for (size_type i = 0; i < len; ++i) {
    // Going through unsigned char keeps high bytes from being sign-extended: 0xE9 becomes 0x00E9,
    // not 0xFFE9.
    vector.push_back(static_cast<KestroDOMChar>(static_cast<unsigned char>(bytes[i])));
  }
  vector.push_back(0);
  return vector;
}

KestroDOMCharVectorType &MakeKestroDOMCharVector(const KestroDOMChar *units,
                                                 KestroDOMCharVectorType &vector) {
  // Replaces the old content, unlike the Copy functions below, which append.
  vector.clear();
  const size_type len = KestroDOMString::length(units);
  vector.reserve(static_cast<std::size_t>(len) + 1);
  if (len > 0) {
    vector.insert(vector.end(), units, units + len);
  }
  vector.push_back(0);
  return vector;
}

void CopyWideStringToVector(const KestroDOMChar *units, CharVectorType &bytes) {
  const size_type len = KestroDOMString::length(units);
  // Adds to the existing bytes, terminator included: a vector holding "a" and its zero gets "b"
  // and another zero after them.
  bytes.reserve(bytes.size() + len + 1);
  for (size_type i = 0; i < len; ++i) {
    // Keeps just the low byte of each unit without consulting the code page, so only units up to
    // 0xFF survive: 0x20AC becomes 0xAC.
    bytes.push_back(static_cast<char>(units[i]));
  }
  bytes.push_back('\0');
}

void CopyStringToVector(const char *bytes, CharVectorType &target) {
  const size_type len = KestroDOMString::length(bytes);
  // Counts the bytes already there, since this too appends and then adds a terminator of its own.
  target.reserve(target.size() + len + 1);
  if (len > 0) {
    target.insert(target.end(), bytes, bytes + len);
  }
  target.push_back('\0');
}

// --- the local code page --------------------------------------------------------------------

bool TranscodeToLocalCodePage(const KestroDOMChar *source, size_type length, CharVectorType &target,
                              bool terminate) {
  // No substitution: one character that does not convert makes the whole call fail.
  return transcodeToLocal(source, length, target, terminate, nullptr);
}

bool TranscodeToLocalCodePage(const KestroDOMChar *source, size_type length, CharVectorType &target,
                              bool terminate, char substitution) {
  // The address of the parameter is enough, because it is used only during this call.
  return transcodeToLocal(source, length, target, terminate, &substitution);
}

bool TranscodeToLocalCodePage(const KestroDOMString &source, CharVectorType &target,
                              bool terminate) {
  return transcodeToLocal(source.c_str(), source.length(), target, terminate, nullptr);
}

bool TranscodeToLocalCodePage(const KestroDOMString &source, CharVectorType &target, bool terminate,
                              char substitution) {
  return transcodeToLocal(source.c_str(), source.length(), target, terminate, &substitution);
}

bool TranscodeFromLocalCodePage(const char *source, size_type length,
                                KestroDOMCharVectorType &target, bool terminate) {
  target.clear();
  // A leading zero byte means empty text here even when a length is given.
  if (source == nullptr || length == 0 || *source == 0) {
    if (terminate) {
      target.push_back(0);
    }
    return true;
  }
  // Has to outlive both attempts, as terminated may point into it.
  CharVectorType storage(target.getMemoryManager());
  const char *terminated = source;
  if (length == npos) {
    length = KestroDOMString::length(source);
  } else {
    storage.reserve(static_cast<std::size_t>(length) + 1);
    storage.insert(storage.end(), source, source + length);
    storage.push_back('\0');
    terminated = storage.data();
  }
  MemoryManager &manager = target.getMemoryManager();
  // Each attempt starts from a zeroed target with one unit more than the limit, so nothing from a
  // failed first try remains and the end can be found afterwards.
  auto attempt = [&](std::size_t maxUnits) {
    target.assign(maxUnits + 1, 0);
    return tovra::XMLString::transcode(terminated, target.data(), maxUnits, &manager);
  };
  // No local-code-page text needs more units than it has bytes; the second
  // attempt only guards against a converter that asks for slack.
  if (!attempt(length) && !attempt(std::size_t{4} * length)) {
    // As in the other direction, failure leaves the target empty and without a terminator.
    target.clear();
    return false;
  }
  // Drops the unused zeros: three bytes of ASCII fill a vector of four, are cut to three, and get
  // the terminator back only on request.
  target.resize(KestroDOMString::length(target.data()));
  if (terminate) {
    target.push_back(0);
  }
  return true;
}

bool TranscodeFromLocalCodePage(const char *source, KestroDOMCharVectorType &target,
                                bool terminate) {
  return TranscodeFromLocalCodePage(source, npos, target, terminate);
}

} // namespace kestro
