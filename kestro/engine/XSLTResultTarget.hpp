// Where a transform writes its result.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"

#include <cstdio>
#include <ostream>

namespace kestro {

class FormatterListener;
class Writer;

/// A description of the result: a file name, a byte stream, a character writer, a
/// result-event handler or a C stream, and the encoding asked for. Nothing it points
/// to is owned. The stylesheet root turns it into a serializer (or uses the handler).
class XSLTResultTarget {
public:
  explicit XSLTResultTarget(MemoryManager &manager = KestroMemMgrs::getDefault());
  XSLTResultTarget(const KestroDOMString &fileName,
                   MemoryManager &manager = KestroMemMgrs::getDefault());
  XSLTResultTarget(const KestroDOMChar *fileName,
                   MemoryManager &manager = KestroMemMgrs::getDefault());
  XSLTResultTarget(const char *fileName, MemoryManager &manager = KestroMemMgrs::getDefault());
  XSLTResultTarget(std::ostream &stream, MemoryManager &manager = KestroMemMgrs::getDefault());
  XSLTResultTarget(std::ostream *stream, MemoryManager &manager = KestroMemMgrs::getDefault());
  XSLTResultTarget(Writer &writer, MemoryManager &manager = KestroMemMgrs::getDefault());
  XSLTResultTarget(std::FILE *stream, MemoryManager &manager = KestroMemMgrs::getDefault());
  XSLTResultTarget(FormatterListener &listener,
                   MemoryManager &manager = KestroMemMgrs::getDefault());
  XSLTResultTarget(const XSLTResultTarget &other, MemoryManager &manager);
  XSLTResultTarget(const XSLTResultTarget &other);
  XSLTResultTarget &operator=(const XSLTResultTarget &other);
  ~XSLTResultTarget();

  const KestroDOMString &getFileName() const { return m_fileName; }
  void setFileName(const KestroDOMString &fileName) { m_fileName = fileName; }
  void setFileName(const KestroDOMChar *fileName);
  void setFileName(const char *fileName);

  std::ostream *getByteStream() const { return m_byteStream; }
  void setByteStream(std::ostream *stream) { m_byteStream = stream; }

  const KestroDOMString &getEncoding() const { return m_encoding; }
  void setEncoding(const KestroDOMString &encoding) { m_encoding = encoding; }
  /// Null empties the encoding.
  void setEncoding(const KestroDOMChar *encoding);

  Writer *getCharacterStream() const { return m_characterStream; }
  void setCharacterStream(Writer *writer) { m_characterStream = writer; }

  FormatterListener *getFormatterListener() const { return m_formatterListener; }
  void setFormatterListener(FormatterListener *listener) { m_formatterListener = listener; }

  std::FILE *getStream() const { return m_stream; }
  void setStream(std::FILE *stream) { m_stream = stream; }

private:
  KestroDOMString m_fileName;
  std::ostream *m_byteStream = nullptr;
  KestroDOMString m_encoding;
  Writer *m_characterStream = nullptr;
  FormatterListener *m_formatterListener = nullptr;
  std::FILE *m_stream = nullptr;
};

} // namespace kestro
