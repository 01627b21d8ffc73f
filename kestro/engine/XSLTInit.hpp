// Process-wide start and stop of the stylesheet engine's statics.
#pragma once

#include "kestro/dom/KestroSourceTreeInit.hpp"
#include "kestro/serializer/XMLSupportInit.hpp"
#include "kestro/xpath/XPathInit.hpp"

namespace kestro {

/// Counted: the first instance brings up what the engine depends on (serializer
/// tables, source tree, XPath) and then the stylesheet constants and the engine's
/// statics (namespace texts and the XSLT functions in the core function table); the
/// last one to go terminates them in reverse.
class XSLTInit {
public:
  explicit XSLTInit(MemoryManager &manager);
  ~XSLTInit();

  XSLTInit(const XSLTInit &) = delete;
  XSLTInit &operator=(const XSLTInit &) = delete;

  static XSLTInit *create(MemoryManager &manager);
  static void destroy(XSLTInit *init) noexcept;

  static unsigned long getInitCounter() { return s_initCounter; }
  MemoryManager &getMemoryManager() const { return m_memoryManager; }

private:
  static void initialize(MemoryManager &manager);
  static void terminate();

  const XMLSupportInit m_xmlSupportInit;
  const KestroSourceTreeInit m_sourceTreeInit;
  const XPathInit m_xpathInit;
  MemoryManager &m_memoryManager;

  static unsigned long s_initCounter;
};

} // namespace kestro
