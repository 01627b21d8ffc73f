// Process-wide start and stop of the XPath engine's statics.
#pragma once

#include "kestro/dom/DOMSupportInit.hpp"
#include "kestro/foundation/PlatformSupportInit.hpp"

namespace kestro {

/// Counted: the first instance brings up the platform and DOM support and then the
/// engine's own statics (the `lang` attribute name, the value type names, the unknown
/// value's text, the core function table, the table of process-wide extension
/// functions); the last one to go terminates them in reverse.
class XPathInit {
public:
  explicit XPathInit(MemoryManager &manager);
  ~XPathInit();

  XPathInit(const XPathInit &) = delete;
  XPathInit &operator=(const XPathInit &) = delete;

  /// An instance in storage from `manager`; destroy it with destroy().
  static XPathInit *create(MemoryManager &manager);
  static void destroy(XPathInit *init) noexcept;

  static unsigned long getInitCounter() { return s_initCounter; }

  MemoryManager &getMemoryManager() const { return m_memoryManager; }

private:
  static void initialize(MemoryManager &manager);
  static void terminate();

  const PlatformSupportInit m_platformSupportInit;
  const DOMSupportInit m_domSupportInit;
  MemoryManager &m_memoryManager;

  static unsigned long s_initCounter;
};

} // namespace kestro
