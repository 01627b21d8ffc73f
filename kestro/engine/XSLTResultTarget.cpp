/*
 * Records where a result should go and in which encoding, without opening or writing anything.
 * Each constructor fills in at most one destination and leaves the other pointers null. The
 * setters change one member each, so a target can come to hold several destinations at once; no
 * order of preference among them is set here.
 */
#include "kestro/engine/XSLTResultTarget.hpp"

namespace kestro {

XSLTResultTarget::XSLTResultTarget(MemoryManager &manager)
    : m_fileName(manager), m_encoding(manager) {}

XSLTResultTarget::XSLTResultTarget(const KestroDOMString &fileName, MemoryManager &manager)
    : m_fileName(fileName, manager), m_encoding(manager) {}

// A null name counts as an empty one, so the string is never built from a null pointer.
XSLTResultTarget::XSLTResultTarget(const KestroDOMChar *fileName, MemoryManager &manager)
    : m_fileName(fileName == nullptr ? u"" : fileName, manager), m_encoding(manager) {}

XSLTResultTarget::XSLTResultTarget(const char *fileName, MemoryManager &manager)
    : m_fileName(fileName == nullptr ? "" : fileName, manager), m_encoding(manager) {}

// Only the address is kept, so the stream must outlive this target and its copies.
XSLTResultTarget::XSLTResultTarget(std::ostream &stream, MemoryManager &manager)
    : m_fileName(manager), m_byteStream(&stream), m_encoding(manager) {}

// A null pointer is accepted and leaves the target without a byte stream.
XSLTResultTarget::XSLTResultTarget(std::ostream *stream, MemoryManager &manager)
    : m_fileName(manager), m_byteStream(stream), m_encoding(manager) {}

XSLTResultTarget::XSLTResultTarget(Writer &writer, MemoryManager &manager)
    : m_fileName(manager), m_encoding(manager), m_characterStream(&writer) {}

XSLTResultTarget::XSLTResultTarget(std::FILE *stream, MemoryManager &manager)
    : m_fileName(manager), m_encoding(manager), m_stream(stream) {}

XSLTResultTarget::XSLTResultTarget(FormatterListener &listener, MemoryManager &manager)
    : m_fileName(manager), m_encoding(manager), m_formatterListener(&listener) {}

// The two strings are copied into the given manager, while the stream, writer and listener
// pointers are shared with the source.
XSLTResultTarget::XSLTResultTarget(const XSLTResultTarget &other, MemoryManager &manager)
    : m_fileName(other.m_fileName, manager), m_byteStream(other.m_byteStream),
      m_encoding(other.m_encoding, manager), m_characterStream(other.m_characterStream),
      m_formatterListener(other.m_formatterListener), m_stream(other.m_stream) {}

// Takes the manager from the source's file name, so a plain copy stays with the source's manager.
XSLTResultTarget::XSLTResultTarget(const XSLTResultTarget &other)
    : XSLTResultTarget(other, other.m_fileName.getMemoryManager()) {}

XSLTResultTarget &XSLTResultTarget::operator=(const XSLTResultTarget &other) {
  if (this != &other) {
    m_fileName = other.m_fileName;
    m_byteStream = other.m_byteStream;
    m_encoding = other.m_encoding;
    m_characterStream = other.m_characterStream;
    m_formatterListener = other.m_formatterListener;
    m_stream = other.m_stream;
  }
  return *this;
}

XSLTResultTarget::~XSLTResultTarget() = default;

void XSLTResultTarget::setFileName(const KestroDOMChar *fileName) {
  m_fileName.assign(fileName == nullptr ? u"" : fileName);
}

void XSLTResultTarget::setFileName(const char *fileName) {
  m_fileName.assign(fileName == nullptr ? "" : fileName);
}

void XSLTResultTarget::setEncoding(const KestroDOMChar *encoding) {
  if (encoding == nullptr) {
    m_encoding.clear();
  } else {
    m_encoding.assign(encoding);
  }
}

} // namespace kestro
