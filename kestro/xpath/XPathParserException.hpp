// Syntax errors in XPath expressions and match patterns.
#pragma once

#include "kestro/foundation/KestroXPathException.hpp"

namespace kestro {

/// Thrown by the XPath compiler for a syntax error. The message holds the error, the
/// source text and the tokens that were not read yet.
class XPathParserException : public KestroXPathException {
public:
  XPathParserException(const KestroDOMString &message, MemoryManager &manager,
                       const Locator *locator);
  XPathParserException(const KestroDOMString &message, MemoryManager &manager);
  XPathParserException(const XPathParserException &other);
  ~XPathParserException() override;

  /// "XPathParserException".
  const KestroDOMChar *getType() const override;
};

} // namespace kestro
