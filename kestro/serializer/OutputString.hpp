// Writing prepared text to an output stream.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"

#include <iosfwd>

namespace kestro {

class KestroOutputStream;

/// The bytes of `bytes` up to its terminator (or its end), handed to the stream's device.
void OutputString(KestroOutputStream &stream, const KestroDOMString::CharVectorType &bytes);
/// Terminated units through the stream's buffer and encoding.
void OutputString(KestroOutputStream &stream, const KestroDOMChar *units);

/// The same for a standard library byte stream: bytes as they are; units in the local
/// code page, with '?' for each character that does not convert.
void OutputString(std::ostream &stream, const KestroDOMString::CharVectorType &bytes);
void OutputString(std::ostream &stream, const KestroDOMChar *units);

} // namespace kestro
