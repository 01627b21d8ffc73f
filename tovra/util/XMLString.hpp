// Helpers on terminated UTF-16 and byte arrays, and conversion to and from the
// local code page.
#pragma once

#include "tovra/util/PlatformUtils.hpp"

namespace tovra {

/// Static helpers on terminated arrays. Unless a function says otherwise, a
/// null pointer is read as the empty text, lengths and indexes count code
/// units (UTF-16) or bytes, and a function that writes into a caller's buffer
/// relies on the caller for its size.
///
/// The local code page is UTF-8 whatever the process locale. The transcode
/// forms are strict: a lone surrogate cannot be written, and input that is not
/// well-formed UTF-8 (a bad or overlong sequence, an encoded surrogate, a code
/// point above U+10FFFF, a sequence cut short) cannot be read.
///
/// Arrays returned by the allocating functions come from the given manager
/// (the default manager when null) and are freed with release().
class XMLString {
public:
  XMLString() = delete;

  // --- lengths, copies, release --------------------------------------------------

  static XMLSize_t stringLen(const XMLCh *src);
  static XMLSize_t stringLen(const char *src);

  /// A copy, or null for a null source.
  static XMLCh *replicate(const XMLCh *toRep,
                          MemoryManager *manager = XMLPlatformUtils::fgMemoryManager);
  static char *replicate(const char *toRep,
                         MemoryManager *manager = XMLPlatformUtils::fgMemoryManager);

  /// Frees *buf through the manager (null is fine) and sets *buf to null.
  static void release(XMLCh **buf, MemoryManager *manager = XMLPlatformUtils::fgMemoryManager);
  static void release(char **buf, MemoryManager *manager = XMLPlatformUtils::fgMemoryManager);
  static void release(void **buf, MemoryManager *manager = XMLPlatformUtils::fgMemoryManager);

  /// Copies `src` with its terminator to `target`.
  static void copyString(XMLCh *target, const XMLCh *src);
  static void copyString(char *target, const char *src);
  /// Copies at most `maxChars` units and terminates (target holds maxChars + 1
  /// units). False when `src` was longer and got cut; a cut never leaves half
  /// of a surrogate pair behind.
  static bool copyNString(XMLCh *target, const XMLCh *src, XMLSize_t maxChars);
  /// Appends `src` to the terminated `target`.
  static void catString(XMLCh *target, const XMLCh *src);
  static void catString(char *target, const char *src);
  /// `target` = src[startIndex, endIndex), terminated. False (target left
  /// untouched) when the range is not inside `src`.
  static bool subString(XMLCh *target, const XMLCh *src, XMLSize_t startIndex, XMLSize_t endIndex);

  // --- comparison ---------------------------------------------------------------

  /// Unit-wise equality; null equals the empty text.
  static bool equals(const XMLCh *str1, const XMLCh *str2);
  static bool equals(const char *str1, const char *str2);
  /// Equality of the first `n` units (shorter texts compare with their end).
  static bool equalsN(const XMLCh *str1, const XMLCh *str2, XMLSize_t n);
  /// Lexicographic by unsigned unit: negative, zero or positive.
  static int compareString(const XMLCh *str1, const XMLCh *str2);
  static int compareString(const char *str1, const char *str2);
  static int compareNString(const XMLCh *str1, const XMLCh *str2, XMLSize_t maxChars);
  /// Without regard to case: by the transcoding service's Unicode case
  /// folding, or ASCII folding before the service exists.
  static int compareIString(const XMLCh *str1, const XMLCh *str2);
  static int compareNIString(const XMLCh *str1, const XMLCh *str2, XMLSize_t maxChars);
  /// ASCII case folding only.
  static int compareIString(const char *str1, const char *str2);

  static bool startsWith(const XMLCh *toTest, const XMLCh *prefix);
  /// As startsWith, ignoring ASCII case.
  static bool startsWithI(const XMLCh *toTest, const XMLCh *prefix);
  static bool endsWith(const XMLCh *toTest, const XMLCh *suffix);

  // --- searching ------------------------------------------------------------------

  /// Index of the first occurrence of `ch`, or -1.
  static int indexOf(const XMLCh *toSearch, XMLCh ch);
  static int indexOf(const char *toSearch, char ch);
  /// Index of the last occurrence of `ch`, or -1.
  static int lastIndexOf(const XMLCh *toSearch, XMLCh ch);
  /// Index of the first occurrence of `pattern` in `toSearch` (0 for an empty
  /// pattern), or -1.
  static int patternMatch(const XMLCh *toSearch, const XMLCh *pattern);

  // --- white space and case -----------------------------------------------------------

  /// True when every unit is XML white space (space, tab, CR, LF); true for
  /// the empty text.
  static bool isAllWhiteSpace(const XMLCh *toCheck);
  /// Removes leading and trailing XML white space in place.
  static void trim(XMLCh *toTrim);
  static void trim(char *toTrim);
  /// Changes only 'a'-'z' / 'A'-'Z', in place.
  static void upperCaseASCII(XMLCh *toUpperCase);
  static void lowerCaseASCII(XMLCh *toLowerCase);

  // --- numbers ------------------------------------------------------------------------

  /// Writes the value in the radix (2 to 36; digits above 9 upper case), with
  /// a leading '-' for negative values. False, with an empty `toFill`, when
  /// the radix is out of range or the text needs more than `maxChars` units
  /// (toFill holds maxChars + 1).
  static bool binToText(unsigned int toFormat, XMLCh *toFill, XMLSize_t maxChars,
                        unsigned int radix);
  static bool binToText(unsigned long toFormat, XMLCh *toFill, XMLSize_t maxChars,
                        unsigned int radix);
  static bool binToText(unsigned long long toFormat, XMLCh *toFill, XMLSize_t maxChars,
                        unsigned int radix);
  static bool binToText(int toFormat, XMLCh *toFill, XMLSize_t maxChars, unsigned int radix);
  static bool binToText(long toFormat, XMLCh *toFill, XMLSize_t maxChars, unsigned int radix);
  static bool binToText(long long toFormat, XMLCh *toFill, XMLSize_t maxChars, unsigned int radix);
  /// Reads decimal digits, with optional white space around them, into an
  /// unsigned int. False (toFill unchanged) for anything else or on overflow.
  static bool textToBin(const XMLCh *toConvert, unsigned int &toFill);

  // --- the local code page (UTF-8) -------------------------------------------------------

  /// Writes the UTF-8 form of `toTranscode` and a terminator into `toFill`,
  /// which holds `maxChars` + 1 bytes. False when the text does not fit in
  /// `maxChars` bytes or holds a lone surrogate; `toFill` is then the empty
  /// text. A null source gives the empty text and true.
  static bool transcode(const XMLCh *toTranscode, char *toFill, XMLSize_t maxChars,
                        MemoryManager *manager = XMLPlatformUtils::fgMemoryManager);
  /// Reads the UTF-8 text `toTranscode` into `toFill` (maxChars + 1 units),
  /// terminated. False when it does not fit in `maxChars` units or is not
  /// well-formed UTF-8; `toFill` is then the empty text.
  static bool transcode(const char *toTranscode, XMLCh *toFill, XMLSize_t maxChars,
                        MemoryManager *manager = XMLPlatformUtils::fgMemoryManager);
  /// Allocating forms: null for a null source; throw TranscodingException when
  /// the text does not convert.
  static char *transcode(const XMLCh *toTranscode,
                         MemoryManager *manager = XMLPlatformUtils::fgMemoryManager);
  static XMLCh *transcode(const char *toTranscode,
                          MemoryManager *manager = XMLPlatformUtils::fgMemoryManager);

  // --- messages -----------------------------------------------------------------------

  /// Replaces the placeholders {0}, {1}, {2} and {3} in `errText` by `text1`
  /// to `text4`, in place. A placeholder whose text is null stays as it is;
  /// any other brace text is kept; substituted texts are not searched again.
  /// `maxChars` is the capacity of `errText` in units, the terminator
  /// included: the result holds at most maxChars - 1 units and is always
  /// terminated. False when the result had to be cut (never inside a
  /// surrogate pair).
  static bool replaceTokens(XMLCh *errText, XMLSize_t maxChars, const XMLCh *text1,
                            const XMLCh *text2, const XMLCh *text3, const XMLCh *text4,
                            MemoryManager *manager = XMLPlatformUtils::fgMemoryManager);
};

} // namespace tovra
