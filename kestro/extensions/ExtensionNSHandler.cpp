/*
 * Keeps the element names of an extension namespace beside the function record of the base class,
 * with a flag telling whether the stylesheet described the namespace. The short constructor starts
 * with the flag off and the long one with it on. The setters can only turn it on, so a record goes
 * back to undescribed only by assignment from one that is.
 */
#include "kestro/extensions/ExtensionNSHandler.hpp"

#include <new>

namespace kestro {

ExtensionNSHandler::ExtensionNSHandler(const KestroDOMString &namespaceURI, MemoryManager &manager)
    : ExtensionFunctionHandler(namespaceURI, manager), m_elements(manager), m_described(false) {}

// Counts as described even when all the texts are empty, whereas setElements leaves the flag alone
// for an empty text.
ExtensionNSHandler::ExtensionNSHandler(MemoryManager &manager, const KestroDOMString &namespaceURI,
                                       const KestroDOMString &elementNames,
                                       const KestroDOMString &functionNames,
                                       const KestroDOMString &text1, const KestroDOMString &text2,
                                       const KestroDOMString &text3)
    : ExtensionFunctionHandler(manager, namespaceURI, functionNames, text1, text2, text3),
      m_elements(manager), m_described(true) {
  addTokens(elementNames, m_elements);
}

// The copied set draws on the source's memory manager, so that manager must outlive the copy as
// well.
ExtensionNSHandler::ExtensionNSHandler(const ExtensionNSHandler &source)
    : ExtensionFunctionHandler(source), m_elements(source.m_elements, source.getMemoryManager()),
      m_described(source.m_described) {}

ExtensionNSHandler &ExtensionNSHandler::operator=(const ExtensionNSHandler &other) {
  if (this != &other) {
    ExtensionFunctionHandler::operator=(other);
    m_elements = other.m_elements;
    m_described = other.m_described;
  }
  return *this;
}

ExtensionNSHandler::~ExtensionNSHandler() = default;

ExtensionNSHandler *ExtensionNSHandler::create(const KestroDOMString &namespaceURI,
                                               MemoryManager &manager) {
  void *const storage = manager.allocate(sizeof(ExtensionNSHandler));
  try {
    return new (storage) ExtensionNSHandler(namespaceURI, manager);
  } catch (...) {
    // Placement new does not release the storage when the constructor throws, so it is given back
    // here.
    manager.deallocate(storage);
    throw;
  }
}

void ExtensionNSHandler::destroy(ExtensionNSHandler *handler) noexcept {
  if (handler == nullptr) {
    return;
  }
  // Fetched first, because the handler cannot be asked for its manager once its destructor has
  // run.
  MemoryManager &manager = handler->getMemoryManager();
  handler->~ExtensionNSHandler();
  manager.deallocate(handler);
}

void ExtensionNSHandler::setFunctions(const KestroDOMString &names) {
  ExtensionFunctionHandler::setFunctions(names);
  // Set after the base call, so an exception there leaves the flag as it was.
  m_described = true;
}

void ExtensionNSHandler::setScript(const KestroDOMString &text1, const KestroDOMString &text2,
                                   const KestroDOMString &text3) {
  ExtensionFunctionHandler::setScript(text1, text2, text3);
  m_described = true;
}

void ExtensionNSHandler::setElements(const KestroDOMString &names) {
  // Tests the text and not its tokens: a text of blanks alone still sets the flag.
  if (names.empty()) {
    return;
  }
  addTokens(names, m_elements);
  m_described = true;
}

bool ExtensionNSHandler::isElementAvailable(const KestroDOMString &name) const {
  return m_elements.count(name) != 0;
}

void ExtensionNSHandler::processElement(StylesheetExecutionContext &, const KestroDOMString &,
                                        const ElemTemplateElement *, Stylesheet &,
                                        const KestroNode *, const KestroNode *,
                                        const KestroQName &) {}

} // namespace kestro
