// An output stream that collects a transform's result bytes in memory.
#pragma once

#include "kestro/serializer/KestroOutputStream.hpp"

#include <string>

namespace kestro::cli {

/// Collects the encoded result so that the program can publish it only once the transform
/// has succeeded. Lines end in "\n", as on a terminal or in a Unix file.
class TransformResultStream : public KestroOutputStream {
public:
  explicit TransformResultStream(MemoryManager &manager) : KestroOutputStream(manager) {}

  const std::string &bytes() const { return m_bytes; }
  const KestroDOMChar *getNewlineString() const override { return u"\n"; }

protected:
  void writeData(const char *bytes, size_type count) override { m_bytes.append(bytes, count); }
  void doFlush() override {}

private:
  std::string m_bytes;
};

} // namespace kestro::cli
