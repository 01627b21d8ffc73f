// A stylesheet compiled once and used for any number of transforms.
#pragma once

#include "tovra/util/XMemory.hpp"

namespace kestro {

class StylesheetRoot;

/// A compiled stylesheet owns its stylesheet root and everything under it. The root is
/// never changed by a transform (per-run state lives in the execution context), so one
/// compiled stylesheet gives the same result for the same source every time, and it
/// stays usable after the engine that compiled it is gone.
class KestroCompiledStylesheet : public tovra::XMemory {
public:
  virtual ~KestroCompiledStylesheet();

  virtual const StylesheetRoot *getStylesheetRoot() const = 0;

protected:
  KestroCompiledStylesheet() = default;
  KestroCompiledStylesheet(const KestroCompiledStylesheet &) = delete;
  KestroCompiledStylesheet &operator=(const KestroCompiledStylesheet &) = delete;
};

} // namespace kestro
