/*
 * Passes finished text to either kind of stream, as bytes or as UTF-16 units. Byte vectors are
 * measured up to their first zero, and null units or a measured length of zero cause no write.
 */
#include "kestro/serializer/OutputString.hpp"

#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/serializer/KestroOutputStream.hpp"

#include <ostream>

namespace kestro {

namespace {

// The bytes before the terminator, or all of them when there is none.
std::size_t textLength(const KestroDOMString::CharVectorType &bytes) {
  std::size_t length = 0;
  // The size test comes first so that an unterminated vector is not read past its end. The bytes
  // 'a', 'b', 0 give 2.
  while (length < bytes.size() && bytes[length] != 0) {
    ++length;
  }
  return length;
}

} // namespace

void OutputString(KestroOutputStream &stream, const KestroDOMString::CharVectorType &bytes) {
  const std::size_t length = textLength(bytes);
  if (length != 0) {
    stream.write(bytes.data(), length);
  }
}

void OutputString(KestroOutputStream &stream, const KestroDOMChar *units) {
  if (units != nullptr) {
    stream.write(units);
  }
}

void OutputString(std::ostream &stream, const KestroDOMString::CharVectorType &bytes) {
  const std::size_t length = textLength(bytes);
  if (length != 0) {
    stream.write(bytes.data(), static_cast<std::streamsize>(length));
  }
}

void OutputString(std::ostream &stream, const KestroDOMChar *units) {
  if (units == nullptr) {
    return;
  }
  KestroDOMString::CharVectorType bytes;
  TranscodeToLocalCodePage(units, KestroDOMString::length(units), bytes, false, '?');
  // The vector is written whole, with no cut at a zero byte, so the conversion must leave no
  // terminator in it.
  if (!bytes.empty()) {
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
}

} // namespace kestro
