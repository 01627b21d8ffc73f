// The base of the exceptions the library throws for its diagnostics.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/KestroLocator.hpp"

namespace kestro {

/// A diagnostic thrown as an exception: the message, where it happened (URI, line
/// and column, each possibly unknown) and the memory manager that owns the copies.
/// Exceptions are values: they own their texts and are copied when thrown. Each
/// concrete class names itself through getType(), which the one-line report form
/// (defaultFormat) puts in front of the message.
class XSLException {
public:
  using size_type = KestroDOMString::size_type;

  /// The location is read from `locator`; a null locator gives an empty URI and
  /// unknown line and column, and the report still carries the type and location.
  XSLException(const KestroDOMString &message, MemoryManager &manager, const Locator *locator);
  /// No location at all: the report is the bare message.
  XSLException(const KestroDOMString &message, MemoryManager &manager);
  XSLException(const XSLException &other);
  XSLException &operator=(const XSLException &) = delete;
  virtual ~XSLException();

  /// The name of the exception class, a terminated UTF-16 text.
  virtual const KestroDOMChar *getType() const = 0;

  const KestroDOMString &getMessage() const noexcept { return m_message; }
  const KestroDOMString &getURI() const noexcept { return m_uri; }
  /// All bits set when unknown (KestroLocator::isUnknownValue).
  tovra::XMLFileLoc getLineNumber() const noexcept { return m_lineNumber; }
  tovra::XMLFileLoc getColumnNumber() const noexcept { return m_columnNumber; }
  MemoryManager &getMemoryManager() const noexcept { return m_memoryManager; }
  MemoryManager &getMemoryManager() noexcept { return m_memoryManager; }

  /// Sets `result` to the one-line report: the bare message for an exception made
  /// without a locator, otherwise "<type>: <message> (<location>)".
  KestroDOMString &defaultFormat(KestroDOMString &result) const;

  /// Append the one-line report "<type>: <message> (<location>)" to `result`; the
  /// type and its colon are left out when the type is empty. The location names the
  /// URI when it is not empty, and line and column unless the line is unknown.
  static void defaultFormat(const KestroDOMString &message, const KestroDOMString &uri,
                            tovra::XMLFileLoc lineNumber, tovra::XMLFileLoc columnNumber,
                            const KestroDOMString &type, KestroDOMString &result);
  /// Null pointers count as empty texts.
  static void defaultFormat(const KestroDOMChar *message, const KestroDOMChar *uri,
                            tovra::XMLFileLoc lineNumber, tovra::XMLFileLoc columnNumber,
                            const KestroDOMChar *type, KestroDOMString &result);
  static void defaultFormat(const KestroDOMChar *message, size_type messageLength,
                            const KestroDOMChar *uri, size_type uriLength,
                            tovra::XMLFileLoc lineNumber, tovra::XMLFileLoc columnNumber,
                            const KestroDOMChar *type, size_type typeLength,
                            KestroDOMString &result);

private:
  KestroDOMString m_message;
  KestroDOMString m_uri;
  tovra::XMLFileLoc m_lineNumber;
  tovra::XMLFileLoc m_columnNumber;
  bool m_formatMessageOnly;
  MemoryManager &m_memoryManager;
};

} // namespace kestro
