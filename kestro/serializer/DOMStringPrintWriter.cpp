#include "kestro/serializer/DOMStringPrintWriter.hpp"

#include "kestro/foundation/DOMStringHelper.hpp"

#include <cstring>

namespace kestro {

DOMStringPrintWriter::DOMStringPrintWriter(KestroDOMString &target)
    : PrintWriter(true, target.getMemoryManager()), m_target(&target) {}

DOMStringPrintWriter::~DOMStringPrintWriter() = default;

bool DOMStringPrintWriter::checkError() const { return false; }

void DOMStringPrintWriter::close() {}

void DOMStringPrintWriter::flush() {}

void DOMStringPrintWriter::write(const KestroDOMString &text, size_type start, size_type length) {
  const size_type size = text.length();
  if (start >= size) {
    return;
  }
  const size_type available = size - start;
  m_target->append(text.c_str() + start, static_cast<KestroDOMString::size_type>(
                                             length > available ? available : length));
}

void DOMStringPrintWriter::write(KestroDOMChar unit) { m_target->push_back(unit); }

void DOMStringPrintWriter::write(const KestroDOMChar *units, size_type start, size_type length) {
  if (units == nullptr) {
    return;
  }
  units += start;
  if (length == npos) {
    length = KestroDOMString::length(units);
  }
  if (length != 0) {
    m_target->append(units, static_cast<KestroDOMString::size_type>(length));
  }
}

void DOMStringPrintWriter::write(const char *bytes, size_type start, size_type length) {
  if (bytes == nullptr) {
    return;
  }
  bytes += start;
  if (length == npos) {
    length = std::strlen(bytes);
  }
  if (length == 0) {
    return;
  }
  KestroDOMCharVectorType units(m_target->getMemoryManager());
  if (!TranscodeFromLocalCodePage(bytes, static_cast<KestroDOMString::size_type>(length), units,
                                  false)) {
    // A report must not be lost because of its own text: each byte that does not start
    // a valid sequence is kept as '?'.
    units.clear();
    for (size_type i = 0; i < length;) {
      const auto lead = static_cast<unsigned char>(bytes[i]);
      size_type sequence = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      if (sequence > length - i) {
        sequence = length - i;
      }
      KestroDOMCharVectorType piece(m_target->getMemoryManager());
      if (lead < 0x80) {
        units.push_back(lead);
      } else if (TranscodeFromLocalCodePage(
                     bytes + i, static_cast<KestroDOMString::size_type>(sequence), piece, false)) {
        units.insert(units.end(), piece.begin(), piece.end());
      } else {
        units.push_back(u'?');
        sequence = 1;
      }
      i += sequence;
    }
  }
  if (!units.empty()) {
    m_target->append(units.data(), static_cast<KestroDOMString::size_type>(units.size()));
  }
}

} // namespace kestro
