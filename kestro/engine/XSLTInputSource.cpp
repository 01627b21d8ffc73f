/*
 * Turns the description of an input into bytes for the parser. Constructors and setters record a
 * system id, a borrowed stream or a borrowed node, and makeStream() later chooses among them. A
 * stream is wrapped in a small adapter, while a system id is first reduced to a local path and
 * then opened as a file. A null result means no bytes can be had here: a node, no system id,
 * another scheme or a file that did not open.
 */
#include "kestro/engine/XSLTInputSource.hpp"

#include "kestro/foundation/KestroUTF16.hpp"
#include "kestro/foundation/KestroUTF8.hpp"

#include "tovra/framework/BinFileInputStream.hpp"
#include "tovra/framework/BinInputStream.hpp"

#include <string>

namespace kestro {

namespace {

// Reads a caller's std::istream; the stream is borrowed.
class StdInputStream : public tovra::BinInputStream {
public:
  explicit StdInputStream(std::istream &stream) : m_stream(stream) {}
  tovra::XMLFilePos curPos() const override { return m_position; }
  tovra::XMLSize_t readBytes(tovra::XMLByte *const toFill,
                             const tovra::XMLSize_t maxToRead) override {
    // At the end of the data read() fails but keeps what it got, so gcount() has the true length:
    // with 10 bytes left and 64 asked for, 10 are returned, and the next call returns 0.
    m_stream.read(reinterpret_cast<char *>(toFill), static_cast<std::streamsize>(maxToRead));
    const auto count = static_cast<tovra::XMLSize_t>(m_stream.gcount());
    m_position += count;
    return count;
  }

private:
  std::istream &m_stream;
  // Counts from where this adapter began, not from the start of the caller's stream.
  tovra::XMLFilePos m_position = 0;
};

int hexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') {
    return c - u'0';
  }
  if (c >= u'a' && c <= u'f') {
    return c - u'a' + 10;
  }
  if (c >= u'A' && c <= u'F') {
    return c - u'A' + 10;
  }
  return -1;
}

// The local path a system id names: a file: URL (percent escapes decoded, the bytes
// taken as UTF-8) or a plain path. Empty for any other scheme.
std::string localPathOf(const KestroDOMChar *systemId) {
  std::u16string id(systemId);
  std::string bytes;
  bool isURL = false;
  if (id.rfind(u"file://", 0) == 0) {
    id.erase(0, 7);
    const std::size_t slash = id.find(u'/');
    // Only the local host.
    const std::u16string host = id.substr(0, slash);
    if (!host.empty() && host != u"localhost") {
      return std::string();
    }
    id.erase(0, slash == std::u16string::npos ? id.size() : slash);
    isURL = true;
  } else if (id.rfind(u"file:", 0) == 0) {
    id.erase(0, 5);
    isURL = true;
  } else {
    const std::size_t colon = id.find(u':');
    const std::size_t slash = id.find(u'/');
    if (colon != std::u16string::npos && colon > 1 && colon < slash) {
      return std::string();
    }
  }
  for (std::size_t i = 0; i < id.size(); ++i) {
    char16_t c = id[i];
    // In a URL %41 gives 4 * 16 + 1 = 65 as one raw byte, so %C3%A9 adds two bytes that form one
    // UTF-8 character. A cut-off or non-hex escape stays as text.
    if (isURL && c == u'%' && i + 2 < id.size() && hexValue(id[i + 1]) >= 0 &&
        hexValue(id[i + 2]) >= 0) {
      bytes.push_back(static_cast<char>(hexValue(id[i + 1]) * 16 + hexValue(id[i + 2])));
      i += 2;
      continue;
    }
    if (KestroUTF16::isHighSurrogate(c) && i + 1 < id.size() &&
        KestroUTF16::isLowSurrogate(id[i + 1])) {
      KestroUTF8::append(bytes, KestroUTF16::joinSurrogates(c, id[++i]));
      continue;
    }
    KestroUTF8::append(bytes, c);
  }
  return bytes;
}

} // namespace

XSLTInputSource::XSLTInputSource(MemoryManager &manager)
    : tovra::InputSource(&manager), m_memoryManager(manager) {}

XSLTInputSource::XSLTInputSource(const KestroDOMChar *systemId, MemoryManager &manager)
    : tovra::InputSource(systemId, &manager), m_memoryManager(manager) {}

XSLTInputSource::XSLTInputSource(const KestroDOMString &systemId, MemoryManager &manager)
    : tovra::InputSource(systemId.c_str(), &manager), m_memoryManager(manager) {}

XSLTInputSource::XSLTInputSource(const char *systemId, MemoryManager &manager)
    : tovra::InputSource(systemId, &manager), m_memoryManager(manager) {}

XSLTInputSource::XSLTInputSource(const KestroDOMChar *systemId, const KestroDOMChar *publicId,
                                 MemoryManager &manager)
    : tovra::InputSource(systemId, publicId, &manager), m_memoryManager(manager) {}

XSLTInputSource::XSLTInputSource(const KestroDOMString &systemId,
                                 const KestroDOMString &publicId, MemoryManager &manager)
    : tovra::InputSource(systemId.c_str(), publicId.c_str(), &manager), m_memoryManager(manager) {}

XSLTInputSource::XSLTInputSource(const char *systemId, const char *publicId,
                                 MemoryManager &manager)
    : tovra::InputSource(systemId, &manager), m_memoryManager(manager) {
  if (publicId != nullptr) {
    const KestroDOMString wide(publicId, manager);
    setPublicId(wide.c_str());
  }
}

XSLTInputSource::XSLTInputSource(KestroNode *node, MemoryManager &manager)
    : tovra::InputSource(&manager), m_memoryManager(manager), m_node(node) {}

XSLTInputSource::XSLTInputSource(std::istream *stream, MemoryManager &manager)
    : tovra::InputSource(&manager), m_memoryManager(manager), m_stream(stream) {}

XSLTInputSource::XSLTInputSource(const XSLTInputSource &other)
    : tovra::InputSource(&other.m_memoryManager), m_memoryManager(other.m_memoryManager),
      m_stream(other.m_stream), m_node(other.m_node) {
  // The base is built afresh, so its ids and encoding are carried over by hand; the stream and
  // node pointers are shared with the source.
  setSystemId(other.getSystemId());
  setPublicId(other.getPublicId());
  setEncoding(other.getEncoding());
}

XSLTInputSource &XSLTInputSource::operator=(const XSLTInputSource &other) {
  // Assigning to itself would hand the object's own strings back to its setters. The memory
  // manager is a reference and stays the one given at construction.
  if (this != &other) {
    setSystemId(other.getSystemId());
    setPublicId(other.getPublicId());
    setEncoding(other.getEncoding());
    m_stream = other.m_stream;
    m_node = other.m_node;
  }
  return *this;
}

XSLTInputSource::~XSLTInputSource() = default;

tovra::BinInputStream *XSLTInputSource::makeStream() const {
  if (m_stream != nullptr) {
    // The caller's stream is not rewound, so a second call goes on reading where the first
    // stopped.
    return new StdInputStream(*m_stream);
  }
  if (m_node != nullptr || getSystemId() == nullptr) {
    return nullptr;
  }
  const std::string path = localPathOf(getSystemId());
  if (path.empty()) {
    return nullptr;
  }
  auto *stream = new tovra::BinFileInputStream(path.c_str(), &m_memoryManager);
  if (!stream->getIsOpen()) {
    delete stream;
    return nullptr;
  }
  return stream;
}

} // namespace kestro
