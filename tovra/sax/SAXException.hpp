// The base of the exceptions that SAX handlers and parsers throw.
#pragma once

#include "tovra/util/XMemory.hpp"

namespace tovra {

/// A SAX failure with a message. The message is copied and owned; copies are deep.
class SAXException : public XMemory {
public:
  explicit SAXException(MemoryManager *const manager = nullptr);
  SAXException(const XMLCh *const msg, MemoryManager *const manager = nullptr);
  /// A message given as UTF-8 bytes.
  SAXException(const char *const msg, MemoryManager *const manager = nullptr);
  SAXException(const SAXException &other);
  SAXException &operator=(const SAXException &other);
  virtual ~SAXException();

  /// Never null; empty when no message was given.
  virtual const XMLCh *getMessage() const;

protected:
  MemoryManager *fMemoryManager;
  XMLCh *fMsg;
};

/// A feature or property name the reader does not know.
class SAXNotRecognizedException : public SAXException {
public:
  using SAXException::SAXException;
};

/// A known feature or property that cannot take the requested value now
/// (for example, changed while a parse is running).
class SAXNotSupportedException : public SAXException {
public:
  using SAXException::SAXException;
};

} // namespace tovra
