/*
 * Converts between UTF-8 and zero-terminated UTF-16 and handles raw XMLCh strings, taking null as
 * an allowed input throughout the string helpers. Growing strings go through appendUtf8, which
 * relies on convertUtf8 for mixed text, while the raw copies end in xstrdup and must go back
 * through xstrfree with the same manager.
 */
#include "tovra/internal/XmlText.hpp"

#include "tovra/internal/Utf.hpp"
#include "tovra/util/PlatformUtils.hpp"

#include <cstdint>
#include <cstring>

namespace tovra::detail {

MemoryManager *managerOrDefault(MemoryManager *manager) {
  return manager != nullptr ? manager : XMLPlatformUtils::fgMemoryManager;
}

XMLSize_t xstrlen(const XMLCh *s) {
  if (s == nullptr) {
    return 0;
  }
  const XMLCh *p = s;
  while (*p != 0) {
    ++p;
  }
  return static_cast<XMLSize_t>(p - s);
}

bool xstrequals(const XMLCh *a, const XMLCh *b) {
  // Null and the empty string count as equal, so a null against u"" gives true.
  if (a == nullptr || b == nullptr) {
    return xstrlen(a) == 0 && xstrlen(b) == 0;
  }
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  // The loop stops at the first difference or at the end of a, so "ab" against "abc" compares 0
  // with 'c' here and fails.
  return *a == *b;
}

XMLCh *xstrdup(const XMLCh *s, MemoryManager *manager) {
  if (s == nullptr) {
    return nullptr;
  }
  manager = managerOrDefault(manager);
  const XMLSize_t n = xstrlen(s);
  auto *out = static_cast<XMLCh *>(manager->allocate((n + 1) * sizeof(XMLCh)));
  std::memcpy(out, s, (n + 1) * sizeof(XMLCh));
  return out;
}

XMLCh *xstrdupUtf8(const std::string &s, MemoryManager *manager) {
  std::u16string w;
  appendUtf8(w, s.data(), s.size());
  return xstrdup(w.c_str(), manager);
}

XMLCh *xstrdupUtf8(const char *s, MemoryManager *manager) {
  if (s == nullptr) {
    return nullptr;
  }
  return xstrdupUtf8(std::string(s), manager);
}

void xstrfree(XMLCh *s, MemoryManager *manager) {
  if (s != nullptr) {
    managerOrDefault(manager)->deallocate(s);
  }
}

XMLSize_t convertUtf8(const unsigned char *s, XMLSize_t length, XMLCh *out) {
  XMLCh *d = out;
  XMLSize_t i = 0;
  while (i < length) {
    const XMLSize_t ascii = widenAscii(s + i, length - i, d);
    d += ascii;
    i += ascii;
    if (i == length) {
      break;
    }
    char32_t c = 0;
    const int n = decodeUtf8(s + i, length - i, c);
    // A positive n is the length of a decoded sequence, a negative one the number of malformed
    // bytes replaced by a single U+FFFD.
    if (n > 0) {
      d = writeUtf16(c, d);
      i += static_cast<XMLSize_t>(n);
    } else {
      *d++ = static_cast<XMLCh>(kReplacementCharacter);
      i += static_cast<XMLSize_t>(-n);
    }
  }
  return static_cast<XMLSize_t>(d - out);
}

void appendUtf8(std::u16string &out, const unsigned char *s, XMLSize_t length) {
  const XMLSize_t old = out.size();
  out.resize(old + length);
  // Names and attribute values are mostly ASCII: widened in one pass, the general
  // conversion only for runs with other bytes.
  if (widenAllAscii(s, length, &out[old])) {
    return;
  }
  // Shrinks the string to what was written: the two bytes C3 A9 first add two units, then one is
  // cut.
  out.resize(old + convertUtf8(s, length, &out[old]));
}

std::u16string fromUtf8(const char *s) {
  std::u16string out;
  if (s != nullptr) {
    appendUtf8(out, s, std::strlen(s));
  }
  return out;
}

std::string toUtf8(const XMLCh *s, XMLSize_t length) {
  std::string out;
  out.reserve(length);
  for (XMLSize_t i = 0; i < length;) {
    // readUtf16 moves i past one or two units, which is why the loop header has no increment.
    const char32_t c = readUtf16(s, length, i);
    appendUtf8CodePoint(out, isSurrogate(c) ? kReplacementCharacter : c);
  }
  return out;
}

std::string toUtf8(const XMLCh *s) { return s == nullptr ? std::string() : toUtf8(s, xstrlen(s)); }

} // namespace tovra::detail
