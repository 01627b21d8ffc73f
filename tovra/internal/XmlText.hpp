// UTF-8 / UTF-16 helpers shared by the parser layer's own sources. Kept here rather
// than in the public string helpers so that the parse path has no dependency on the
// transcoding service.
#pragma once

#include "tovra/util/MemoryManager.hpp"

#include <string>

namespace tovra::detail {

MemoryManager *managerOrDefault(MemoryManager *manager);

XMLSize_t xstrlen(const XMLCh *s);
bool xstrequals(const XMLCh *a, const XMLCh *b);
/// A copy from `manager` (null for null); free with manager->deallocate.
XMLCh *xstrdup(const XMLCh *s, MemoryManager *manager);
XMLCh *xstrdupUtf8(const char *s, MemoryManager *manager);
XMLCh *xstrdupUtf8(const std::string &s, MemoryManager *manager);
void xstrfree(XMLCh *s, MemoryManager *manager);

/// Appends the UTF-16 form of `length` bytes of UTF-8. Malformed sequences become
/// U+FFFD (the back end hands over well-formed UTF-8 only).
void appendUtf8(std::u16string &out, const unsigned char *s, XMLSize_t length);
inline void appendUtf8(std::u16string &out, const char *s, XMLSize_t length) {
  appendUtf8(out, reinterpret_cast<const unsigned char *>(s), length);
}
/// Writes the UTF-16 form of `length` bytes of UTF-8 to `out`, which has room for
/// `length` units (UTF-16 never needs more units than UTF-8 has bytes); returns the
/// number of units written.
XMLSize_t convertUtf8(const unsigned char *s, XMLSize_t length, XMLCh *out);
std::u16string fromUtf8(const char *s);
/// A lone surrogate becomes U+FFFD.
std::string toUtf8(const XMLCh *s, XMLSize_t length);
std::string toUtf8(const XMLCh *s);

} // namespace tovra::detail
