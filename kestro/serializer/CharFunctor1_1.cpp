#include "kestro/serializer/CharFunctor1_1.hpp"

namespace kestro {

// Carriage return and NEL (U+0085) are end-of-line characters to an XML 1.1 parser: in
// text they are referenced so that they survive; tab, line feed and carriage return are
// referenced in attribute values, as in XML 1.0.
const unsigned char CharFunctor1_1::s_specialChars[CharFunctor1_1::eRange] = {
    4, 5, 5, 5, 5, 5, 5, 5, 5, 1, 2, 5, 5, 2, 5, 5, // 0x00
    5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, // 0x10
    0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0x20 " &
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, // 0x30 < >
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0x40
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0x50
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0x60
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, // 0x70 DEL
    5, 5, 5, 5, 5, 2, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, // 0x80 NEL
    5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, // 0x90
};

const KestroDOMChar CharFunctor1_1::s_versionString[] = u"1.1";

} // namespace kestro
