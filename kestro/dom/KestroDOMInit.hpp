// Process-wide initialisation of the node model.
#pragma once

#include "kestro/foundation/KestroMemoryManager.hpp"

namespace kestro {

/// Counts initialisations of the node model. The node model keeps no global state of its
/// own; the count lets the initialisers built on top of it nest and repeat harmlessly.
class KestroDOMInit {
public:
  explicit KestroDOMInit(MemoryManager &manager);
  ~KestroDOMInit();

  KestroDOMInit(const KestroDOMInit &) = delete;
  KestroDOMInit &operator=(const KestroDOMInit &) = delete;

  /// How many instances are alive.
  static unsigned long getInitCount();

private:
  static unsigned long s_initCounter;
};

} // namespace kestro
