// String conversions for tests: UTF-16 values into UTF-8 text for comparisons and failure
// messages, and UTF-8 test data into UTF-16.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/KestroUTF16.hpp"
#include "kestro/foundation/KestroUTF8.hpp"
#include "kestro/foundation/KestroUnicode.hpp"

#include <cstddef>
#include <string>

namespace kestro::testing {

/// UTF-16 to UTF-8, with U+FFFD for unpaired surrogates.
inline std::string narrow(const char16_t *units, std::size_t length) {
  std::string out;
  for (std::size_t i = 0; i < length; ++i) {
    char32_t c = units[i];
    if (KestroUTF16::isHighSurrogate(c) && i + 1 < length &&
        KestroUTF16::isLowSurrogate(units[i + 1]))
      c = KestroUTF16::joinSurrogates(c, units[++i]);
    else if (KestroUTF16::isSurrogate(c))
      c = KestroUnicode::charReplacementCharacter;
    KestroUTF8::append(out, c);
  }
  return out;
}

inline std::string narrow(const std::u16string &s) { return narrow(s.data(), s.size()); }

inline std::string narrow(const KestroDOMString &s) { return narrow(s.c_str(), s.length()); }

/// A terminated UTF-16 string to UTF-8; "<null>" for a null pointer.
inline std::string narrowUnits(const char16_t *units) {
  return units == nullptr ? std::string("<null>")
                          : narrow(units, std::char_traits<char16_t>::length(units));
}

/// UTF-8 to UTF-16, with U+FFFD for each ill-formed sequence.
inline std::u16string widen(const std::string &bytes) {
  std::u16string out;
  const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
  std::size_t available = bytes.size();
  while (available != 0) {
    const KestroUTF8::Decoded decoded = KestroUTF8::decode(p, available);
    const char32_t c = decoded.status == KestroUTF8::eDecode::OK
                           ? decoded.codePoint
                           : KestroUnicode::charReplacementCharacter;
    if (c >= 0x10000) {
      out += KestroUTF16::highSurrogate(c);
      out += KestroUTF16::lowSurrogate(c);
    } else {
      out += static_cast<char16_t>(c);
    }
    p += decoded.length;
    available -= decoded.length;
  }
  return out;
}

} // namespace kestro::testing
