// Named UTF-16 code units, used instead of character literals.
#pragma once

#include "kestro/foundation/KestroDOMChar.hpp"

namespace kestro {

/// Code units by name, so that code reads the same whatever the source
/// character set, and a unit written in an array literal is unmistakable.
struct KestroUnicode {
  // Ends the UTF-16 texts that are passed as plain pointers, so an array spelled out from these
  // constants needs it as its last element when the reader looks for a terminator.
  static constexpr KestroDOMChar charNull = 0x0000;
  // Tab, LF, CR and space are the four characters XML counts as white space; charNBSP, charNEL and
  // charLSEP further down are not among them.
  static constexpr KestroDOMChar charHTab = 0x0009;
  static constexpr KestroDOMChar charLF = 0x000A;
  static constexpr KestroDOMChar charCR = 0x000D;
  static constexpr KestroDOMChar charSpace = 0x0020;
  static constexpr KestroDOMChar charExclamationMark = 0x0021;
  static constexpr KestroDOMChar charQuoteMark = 0x0022;
  static constexpr KestroDOMChar charNumberSign = 0x0023;
  static constexpr KestroDOMChar charDollarSign = 0x0024;
  static constexpr KestroDOMChar charPercentSign = 0x0025;
  static constexpr KestroDOMChar charAmpersand = 0x0026;
  static constexpr KestroDOMChar charApostrophe = 0x0027;
  static constexpr KestroDOMChar charLeftParenthesis = 0x0028;
  static constexpr KestroDOMChar charRightParenthesis = 0x0029;
  static constexpr KestroDOMChar charAsterisk = 0x002A;
  static constexpr KestroDOMChar charPlusSign = 0x002B;
  static constexpr KestroDOMChar charComma = 0x002C;
  // The ASCII hyphen, which also serves as the minus sign in numbers; the typographic minus U+2212
  // is a different unit and does not compare equal to it.
  static constexpr KestroDOMChar charHyphenMinus = 0x002D;
  static constexpr KestroDOMChar charFullStop = 0x002E;
  static constexpr KestroDOMChar charSolidus = 0x002F;
  static constexpr KestroDOMChar charColon = 0x003A;
  static constexpr KestroDOMChar charSemicolon = 0x003B;
  static constexpr KestroDOMChar charLessThanSign = 0x003C;
  static constexpr KestroDOMChar charEqualsSign = 0x003D;
  static constexpr KestroDOMChar charGreaterThanSign = 0x003E;
  static constexpr KestroDOMChar charQuestionMark = 0x003F;
  static constexpr KestroDOMChar charCommercialAt = 0x0040;
  static constexpr KestroDOMChar charLeftSquareBracket = 0x005B;
  // The backslash; charSolidus, 0x2F, is the forward slash that separates the steps of URIs and
  // POSIX paths.
  static constexpr KestroDOMChar charReverseSolidus = 0x005C;
  static constexpr KestroDOMChar charRightSquareBracket = 0x005D;
  static constexpr KestroDOMChar charCircumflex = 0x005E;
  static constexpr KestroDOMChar charLowLine = 0x005F;
  static constexpr KestroDOMChar charGraveAccent = 0x0060;
  static constexpr KestroDOMChar charLeftCurlyBracket = 0x007B;
  static constexpr KestroDOMChar charVerticalLine = 0x007C;
  static constexpr KestroDOMChar charRightCurlyBracket = 0x007D;
  static constexpr KestroDOMChar charTilde = 0x007E;
  // Last unit of the ASCII range: units up to here take one byte in UTF-8, while those from
  // charNEL to charReplacementCharacter take two or three, for example 0xA0 becomes C2 A0.
  static constexpr KestroDOMChar charDEL = 0x007F;
  // A line end in XML 1.1, as is charLSEP, but an ordinary character in XML 1.0, so line-end
  // handling depends on the version of the document.
  static constexpr KestroDOMChar charNEL = 0x0085;
  static constexpr KestroDOMChar charNBSP = 0x00A0;
  static constexpr KestroDOMChar charSectionSign = 0x00A7;
  static constexpr KestroDOMChar charCopyrightSign = 0x00A9;
  static constexpr KestroDOMChar charDegreeSign = 0x00B0;
  // Allowed inside an XML name but not as its first character.
  static constexpr KestroDOMChar charMiddleDot = 0x00B7;
  static constexpr KestroDOMChar charLSEP = 0x2028;
  static constexpr KestroDOMChar charPerMilleSign = 0x2030;
  static constexpr KestroDOMChar charInfinity = 0x221E;
  // At the start of a text this unit reveals the byte order: read with its bytes swapped it gives
  // 0xFFFE, which is not a character. In UTF-8 it is the bytes EF BB BF.
  static constexpr KestroDOMChar charByteOrderMark = 0xFEFF;
  // Conventionally stands in for input that cannot be decoded. It is a valid character itself, so
  // finding it in a text does not prove that decoding failed.
  static constexpr KestroDOMChar charReplacementCharacter = 0xFFFD;

  // Control characters.
  static constexpr KestroDOMChar charBEL = 0x0007;
  // XML 1.0 admits no control character below 0x20 other than tab, LF and CR, so the units of this
  // group cannot occur in such a document, not even as character references.
  static constexpr KestroDOMChar charBS = 0x0008;
  static constexpr KestroDOMChar charVTab = 0x000B;
  static constexpr KestroDOMChar charFF = 0x000C;
  static constexpr KestroDOMChar charESC = 0x001B;

  // The digits are contiguous, so a unit from charDigit_0 to charDigit_9 has the value unit -
  // charDigit_0: for 7 that is 0x37 - 0x30 = 7.
  static constexpr KestroDOMChar charDigit_0 = 0x0030;
  static constexpr KestroDOMChar charDigit_1 = 0x0031;
  static constexpr KestroDOMChar charDigit_2 = 0x0032;
  static constexpr KestroDOMChar charDigit_3 = 0x0033;
  static constexpr KestroDOMChar charDigit_4 = 0x0034;
  static constexpr KestroDOMChar charDigit_5 = 0x0035;
  static constexpr KestroDOMChar charDigit_6 = 0x0036;
  static constexpr KestroDOMChar charDigit_7 = 0x0037;
  static constexpr KestroDOMChar charDigit_8 = 0x0038;
  static constexpr KestroDOMChar charDigit_9 = 0x0039;

  // Capitals run without gaps from 0x41 to 0x5A, so one range test covers them. As a hexadecimal
  // digit, A to F is worth unit - charLetter_A + 10: F gives 0x46 - 0x41 + 10 = 15.
  static constexpr KestroDOMChar charLetter_A = 0x0041;
  static constexpr KestroDOMChar charLetter_B = 0x0042;
  static constexpr KestroDOMChar charLetter_C = 0x0043;
  static constexpr KestroDOMChar charLetter_D = 0x0044;
  static constexpr KestroDOMChar charLetter_E = 0x0045;
  static constexpr KestroDOMChar charLetter_F = 0x0046;
  static constexpr KestroDOMChar charLetter_G = 0x0047;
  static constexpr KestroDOMChar charLetter_H = 0x0048;
  static constexpr KestroDOMChar charLetter_I = 0x0049;
  static constexpr KestroDOMChar charLetter_J = 0x004A;
  static constexpr KestroDOMChar charLetter_K = 0x004B;
  static constexpr KestroDOMChar charLetter_L = 0x004C;
  static constexpr KestroDOMChar charLetter_M = 0x004D;
  static constexpr KestroDOMChar charLetter_N = 0x004E;
  static constexpr KestroDOMChar charLetter_O = 0x004F;
  static constexpr KestroDOMChar charLetter_P = 0x0050;
  static constexpr KestroDOMChar charLetter_Q = 0x0051;
  static constexpr KestroDOMChar charLetter_R = 0x0052;
  static constexpr KestroDOMChar charLetter_S = 0x0053;
  static constexpr KestroDOMChar charLetter_T = 0x0054;
  static constexpr KestroDOMChar charLetter_U = 0x0055;
  static constexpr KestroDOMChar charLetter_V = 0x0056;
  static constexpr KestroDOMChar charLetter_W = 0x0057;
  static constexpr KestroDOMChar charLetter_X = 0x0058;
  static constexpr KestroDOMChar charLetter_Y = 0x0059;
  static constexpr KestroDOMChar charLetter_Z = 0x005A;

  // Small letters lie 0x20 above their capitals, as 0x61 - 0x41 shows. The two runs do not touch:
  // a single range from charLetter_A to charLetter_z would also accept the six units 0x5B to 0x60,
  // charLowLine among them.
  static constexpr KestroDOMChar charLetter_a = 0x0061;
  static constexpr KestroDOMChar charLetter_b = 0x0062;
  static constexpr KestroDOMChar charLetter_c = 0x0063;
  static constexpr KestroDOMChar charLetter_d = 0x0064;
  static constexpr KestroDOMChar charLetter_e = 0x0065;
  static constexpr KestroDOMChar charLetter_f = 0x0066;
  static constexpr KestroDOMChar charLetter_g = 0x0067;
  static constexpr KestroDOMChar charLetter_h = 0x0068;
  static constexpr KestroDOMChar charLetter_i = 0x0069;
  static constexpr KestroDOMChar charLetter_j = 0x006A;
  static constexpr KestroDOMChar charLetter_k = 0x006B;
  static constexpr KestroDOMChar charLetter_l = 0x006C;
  static constexpr KestroDOMChar charLetter_m = 0x006D;
  static constexpr KestroDOMChar charLetter_n = 0x006E;
  static constexpr KestroDOMChar charLetter_o = 0x006F;
  static constexpr KestroDOMChar charLetter_p = 0x0070;
  static constexpr KestroDOMChar charLetter_q = 0x0071;
  static constexpr KestroDOMChar charLetter_r = 0x0072;
  static constexpr KestroDOMChar charLetter_s = 0x0073;
  static constexpr KestroDOMChar charLetter_t = 0x0074;
  static constexpr KestroDOMChar charLetter_u = 0x0075;
  static constexpr KestroDOMChar charLetter_v = 0x0076;
  static constexpr KestroDOMChar charLetter_w = 0x0077;
  static constexpr KestroDOMChar charLetter_x = 0x0078;
  static constexpr KestroDOMChar charLetter_y = 0x0079;
  static constexpr KestroDOMChar charLetter_z = 0x007A;

  // The struct only gives its static constants a scope; they are used without an object, so
  // default construction is deleted.
  KestroUnicode() = delete;
};

} // namespace kestro
