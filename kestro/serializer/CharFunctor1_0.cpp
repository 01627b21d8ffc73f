#include "kestro/serializer/CharFunctor1_0.hpp"

namespace kestro {

// Tab, line feed and carriage return are legal, but an attribute value must reference
// them or a parser normalises them to spaces; a carriage return in text would be turned
// into a line feed, so it is referenced there too.
const unsigned char CharFunctor1_0::s_specialChars[CharFunctor1_0::eRange] = {
    4, 4, 4, 4, 4, 4, 4, 4, 4, 1, 2, 4, 4, 2, 4, 4, // 0x00
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, // 0x10
    0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0x20 " &
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, // 0x30 < >
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0x40
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0x50
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0x60
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0x70
};

const KestroDOMChar CharFunctor1_0::s_versionString[] = u"1.0";

} // namespace kestro
