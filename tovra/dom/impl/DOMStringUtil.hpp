// Small helpers over terminated UTF-16 strings used throughout the DOM.
#pragma once

#include "tovra/util/TovraDefs.hpp"

#include <string_view>

namespace tovra::impl {

class DOMStringUtil {
public:
  static XMLSize_t length(const XMLCh *s) {
    if (s == nullptr) {
      return 0;
    }
    const XMLCh *p = s;
    while (*p != 0) {
      ++p;
    }
    return static_cast<XMLSize_t>(p - s);
  }
  static std::u16string_view view(const XMLCh *s) {
    return s == nullptr ? std::u16string_view() : std::u16string_view(s, length(s));
  }
  /// Null and empty are the same text.
  static bool equals(const XMLCh *a, const XMLCh *b) {
    if (a == b) {
      return true;
    }
    return view(a) == view(b);
  }
  static bool isEmpty(const XMLCh *s) { return s == nullptr || *s == 0; }
  /// Namespace arguments treat the empty string as "no namespace".
  static const XMLCh *nullIfEmpty(const XMLCh *s) { return isEmpty(s) ? nullptr : s; }
  static const XMLCh *indexOf(const XMLCh *s, XMLCh c) {
    for (; s != nullptr && *s != 0; ++s) {
      if (*s == c) {
        return s;
      }
    }
    return nullptr;
  }

  DOMStringUtil() = delete;
};

} // namespace tovra::impl
