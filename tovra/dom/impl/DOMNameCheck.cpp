/*
 * Decides whether a string is a valid name by decoding UTF-16 into code points, testing the first
 * against the start set and the others against the wider character set. The qualified check splits
 * at the first colon and puts both halves through the colon-free check, so all three public checks
 * end in the same scanning loop.
 */
#include "tovra/dom/impl/DOMNameCheck.hpp"

#include "tovra/dom/impl/DOMStringUtil.hpp"
#include "tovra/internal/Utf.hpp"

namespace tovra::impl {

namespace {
// Reads one code point; a lone surrogate yields 0xFFFF, which no name accepts.
char32_t next(const XMLCh *&p, const XMLCh *end) {
  XMLSize_t i = 0;
  const char32_t c = detail::readUtf16(p, static_cast<XMLSize_t>(end - p), i);
  p += i;
  return detail::isSurrogate(c) ? 0xFFFF : c;
}

bool isNameWithColons(const XMLCh *p, const XMLCh *end, bool colonAllowed, bool (*start)(char32_t),
                      bool (*rest)(char32_t)) {
  // An empty range is no name; this is what makes isQName reject ":a" and "a:".
  if (p >= end) {
    return false;
  }
  bool first = true;
  while (p < end) {
    char32_t c = next(p, end);
    // Must come before the set tests, since isNameStart accepts a colon.
    if (c == ':' && !colonAllowed) {
      return false;
    }
    if (!(first ? start(c) : rest(c))) {
      return false;
    }
    first = false;
  }
  return true;
}
} // namespace

bool DOMNameCheck::isNameStart(char32_t c) {
  // The ranges stop at 0xFFFD and resume at 0x10000, so the 0xFFFF that next returns for a lone
  // surrogate fails.
  return c == ':' || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') ||
         (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
         (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
         (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0xEFFFF);
}

bool DOMNameCheck::isNameChar(char32_t c) {
  return isNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

bool DOMNameCheck::isName(const XMLCh *name) {
  if (name == nullptr) {
    return false;
  }
  const XMLCh *end = name + DOMStringUtil::length(name);
  return isNameWithColons(name, end, true, isNameStart, isNameChar);
}

bool DOMNameCheck::isNCName(const XMLCh *name, const XMLCh *end) {
  return isNameWithColons(name, end, false, isNameStart, isNameChar);
}

bool DOMNameCheck::isQName(const XMLCh *name) {
  if (name == nullptr) {
    return false;
  }
  const XMLCh *end = name + DOMStringUtil::length(name);
  const XMLCh *colon = DOMStringUtil::indexOf(name, u':');
  if (colon == nullptr) {
    return isNCName(name, end);
  }
  // For a:b:c the halves are a and b:c, and the second fails on its remaining colon.
  return isNCName(name, colon) && isNCName(colon + 1, end);
}

} // namespace tovra::impl
