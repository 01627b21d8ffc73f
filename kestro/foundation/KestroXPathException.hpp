// Errors raised while compiling or evaluating XPath expressions.
#pragma once

#include "kestro/foundation/XSLException.hpp"

namespace kestro {

/// The base of the XPath errors: syntax errors, evaluation errors, failed
/// conversions, unknown functions and bad qualified names.
class KestroXPathException : public XSLException {
public:
  KestroXPathException(const KestroDOMString &message, MemoryManager &manager,
                       const Locator *locator);
  KestroXPathException(const KestroDOMString &message, MemoryManager &manager);
  KestroXPathException(const KestroXPathException &other);
  ~KestroXPathException() override;

  /// "KestroXPathException".
  const KestroDOMChar *getType() const override;
};

} // namespace kestro
