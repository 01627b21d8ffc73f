// An output stream that drops its bytes.
#pragma once

#include "kestro/serializer/KestroOutputStream.hpp"

namespace kestro {

/// Encodes like any stream (so encoding errors still show) and drops the bytes.
class KestroNullOutputStream : public KestroOutputStream {
public:
  explicit KestroNullOutputStream(MemoryManager &manager);
  ~KestroNullOutputStream() override;

  static KestroNullOutputStream *create(MemoryManager &manager);

protected:
  void writeData(const char *bytes, size_type count) override;
  void doFlush() override;
};

} // namespace kestro
