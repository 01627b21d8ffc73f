// Where a transform reads a source document or a stylesheet from.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "tovra/sax/InputSource.hpp"

#include <istream>

namespace kestro {

class KestroNode;

/// A parser input source that may instead carry a byte stream or a ready node. Neither
/// the stream nor the node is owned. makeStream() reads the stream when one is set;
/// otherwise, without a node, it opens the local file the system id names (a plain
/// path or a file: URL); any other scheme cannot be opened here.
class XSLTInputSource : public tovra::InputSource {
public:
  explicit XSLTInputSource(MemoryManager &manager = KestroMemMgrs::getDefault());
  XSLTInputSource(const KestroDOMChar *systemId,
                  MemoryManager &manager = KestroMemMgrs::getDefault());
  XSLTInputSource(const KestroDOMString &systemId,
                  MemoryManager &manager = KestroMemMgrs::getDefault());
  XSLTInputSource(const char *systemId, MemoryManager &manager = KestroMemMgrs::getDefault());
  XSLTInputSource(const KestroDOMChar *systemId, const KestroDOMChar *publicId,
                  MemoryManager &manager = KestroMemMgrs::getDefault());
  XSLTInputSource(const KestroDOMString &systemId, const KestroDOMString &publicId,
                  MemoryManager &manager = KestroMemMgrs::getDefault());
  XSLTInputSource(const char *systemId, const char *publicId,
                  MemoryManager &manager = KestroMemMgrs::getDefault());
  XSLTInputSource(KestroNode *node, MemoryManager &manager = KestroMemMgrs::getDefault());
  XSLTInputSource(std::istream *stream, MemoryManager &manager = KestroMemMgrs::getDefault());
  XSLTInputSource(const XSLTInputSource &other);
  XSLTInputSource &operator=(const XSLTInputSource &other);
  ~XSLTInputSource() override;

  tovra::BinInputStream *makeStream() const override;

  KestroNode *getNode() const { return m_node; }
  void setNode(KestroNode *node) { m_node = node; }
  std::istream *getStream() const { return m_stream; }
  void setStream(std::istream *stream) { m_stream = stream; }

  MemoryManager &getMemoryManagerRef() const { return m_memoryManager; }

private:
  MemoryManager &m_memoryManager;
  std::istream *m_stream = nullptr;
  KestroNode *m_node = nullptr;
};

} // namespace kestro
