#pragma once

#include "kestro/foundation/XSLException.hpp"

namespace kestro {

/// A failure of the document-model services.
class DOMSupportException : public XSLException {
public:
  DOMSupportException(const KestroDOMString &message, MemoryManager &manager,
                      const Locator *locator = nullptr);
  ~DOMSupportException() override;

  /// "DOMSupportException".
  const KestroDOMChar *getType() const override;
};

} // namespace kestro
