// Process-wide initialisation of the source tree.
#pragma once

#include "kestro/dom/DOMSupportInit.hpp"
#include "kestro/dom/KestroDOMInit.hpp"
#include "kestro/foundation/PlatformSupportInit.hpp"

namespace kestro {

/// Brings up what the source tree depends on and then its own static strings (the node
/// names "#document", "#comment", "#text" and the raw-text marker). Counted: the first
/// instance initialises, the last one terminates, so nesting and repetition are harmless.
class KestroSourceTreeInit {
public:
  explicit KestroSourceTreeInit(MemoryManager &manager);
  ~KestroSourceTreeInit();

  KestroSourceTreeInit(const KestroSourceTreeInit &) = delete;
  KestroSourceTreeInit &operator=(const KestroSourceTreeInit &) = delete;

  static unsigned long getInitCount();

private:
  static void initialize(MemoryManager &manager);
  static void terminate();

  // In this order: the node model, platform support (collation locale, message loader),
  // DOM support; then the source tree's own statics.
  const KestroDOMInit m_domInit;
  const PlatformSupportInit m_platformSupportInit;
  const DOMSupportInit m_domSupportInit;

  static unsigned long s_initCounter;
};

} // namespace kestro
