// The XML 1.1 character classes the XML serializers escape by.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"

namespace kestro {

/// As CharFunctor1_0, over the units below 0xA0, with class 5 for XML 1.1's restricted
/// characters (U+0001-U+0008, U+000B, U+000C, U+000E-U+001F, U+007F-U+0084,
/// U+0086-U+009F): legal only as character references, so an error in comments, CDATA
/// sections and processing instructions. U+0000 is not an XML 1.1 character at all.
class CharFunctor1_1 {
public:
  enum { eRange = 0xA0 };
  enum eClass { eOrdinary = 0, eAttribute = 1, eContent = 2, eForbidden = 4, eCharRef = 5 };

  static const unsigned char s_specialChars[eRange];
  static const KestroDOMChar s_versionString[];

  static constexpr bool isXML1_1() noexcept { return true; }

  static bool range(unsigned int c) noexcept { return c >= eRange; }
  static bool attribute(unsigned int c) noexcept { return s_specialChars[c] > eOrdinary; }
  static bool content(unsigned int c) noexcept { return s_specialChars[c] > eAttribute; }
  static bool isForbidden(unsigned int c) noexcept { return s_specialChars[c] == eForbidden; }
  static bool isCharRefForbidden(unsigned int c) noexcept { return s_specialChars[c] == eCharRef; }
};

} // namespace kestro
