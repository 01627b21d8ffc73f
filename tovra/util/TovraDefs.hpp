// Basic types shared by every part of the parser layer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tovra {

/// One UTF-16 code unit. The same type as the processor's KestroDOMChar.
using XMLCh = char16_t;
using XMLSize_t = std::size_t;
using XMLSSize_t = std::ptrdiff_t;
/// Positions inside a byte stream.
using XMLFilePos = std::uint64_t;
/// Line and column numbers reported by locators and parse errors.
using XMLFileLoc = std::uint64_t;
using XMLByte = unsigned char;

} // namespace tovra
