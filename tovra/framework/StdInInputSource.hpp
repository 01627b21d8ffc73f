// Input from the process's standard input.
#pragma once

#include "tovra/sax/InputSource.hpp"

namespace tovra {

/// Reads file descriptor 0 (system id "stdin"). The descriptor is not closed.
class StdInInputSource : public InputSource {
public:
  explicit StdInInputSource(MemoryManager *const manager = nullptr);
  ~StdInInputSource() override;

  BinInputStream *makeStream() const override;
};

} // namespace tovra
