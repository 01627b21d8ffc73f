// The XML 1.0 character classes the XML serializers escape by.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"

namespace kestro {

/// One table lookup per unit below eRange decides how the serializer treats it:
/// 0 ordinary, 1 special in attribute values only, 2 special in attribute values and in
/// text, 4 cannot appear in XML 1.0 output at all. Units at or above eRange are not
/// special (surrogates and the noncharacters U+FFFE/U+FFFF are checked separately).
class CharFunctor1_0 {
public:
  enum { eRange = 0x80 };
  enum eClass { eOrdinary = 0, eAttribute = 1, eContent = 2, eForbidden = 4, eCharRef = 5 };

  static const unsigned char s_specialChars[eRange];
  static const KestroDOMChar s_versionString[];

  static constexpr bool isXML1_1() noexcept { return false; }

  static bool range(unsigned int c) noexcept { return c >= eRange; }
  /// The next four need c below eRange.
  static bool attribute(unsigned int c) noexcept { return s_specialChars[c] > eOrdinary; }
  static bool content(unsigned int c) noexcept { return s_specialChars[c] > eAttribute; }
  static bool isForbidden(unsigned int c) noexcept { return s_specialChars[c] == eForbidden; }
  /// Characters that must be written as references and so cannot go where none is legal.
  static bool isCharRefForbidden(unsigned int) noexcept { return false; }
};

} // namespace kestro
