/*
 * Captures a message and a location when an exception is built and later renders them as one line
 * of text. The constructors copy the texts into strings the exception owns, and one of them sets
 * the flag that reduces the report to the bare message. Other reports end in the static overload
 * that takes pointers with lengths, which appends to its result, while the helpers above it choose
 * the location wording from the message loader.
 */
#include "kestro/foundation/XSLException.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"

namespace kestro {

namespace {

// Division yields the lowest digit first, so the digits are buffered and then pushed in reverse:
// 307 is stored as 7, 0, 3 and appended as "307". The loop tests at its end so that zero still
// gives "0". A 64-bit value has at most 20 digits, which fits the 24 units.
void appendDecimal(tovra::XMLFileLoc value, KestroDOMString &result) {
  KestroDOMChar digits[24];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<KestroDOMChar>(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) {
    result.push_back(digits[--count]);
  }
}

void appendLocation(const KestroDOMChar *uri, KestroDOMString::size_type uriLength,
                    tovra::XMLFileLoc lineNumber, tovra::XMLFileLoc columnNumber,
                    KestroDOMString &result) {
  MemoryManager &manager = result.getMemoryManager();
  KestroDOMString text(manager);
  const bool haveURI = uriLength != 0;
  if (KestroLocator::isUnknownValue(lineNumber)) {
    if (haveURI) {
      KestroMessageLoader::getMessage(text, KestroMessages::LocationEntityOnly_1Param,
                                      KestroDOMString(uri, manager, uriLength));
    } else {
      KestroMessageLoader::getMessage(text, KestroMessages::LocationUnknown);
    }
  } else {
    KestroDOMString line(manager);
    KestroDOMString column(manager);
    appendDecimal(lineNumber, line);
    appendDecimal(columnNumber, column);
    if (haveURI) {
      KestroMessageLoader::getMessage(text, KestroMessages::LocationEntityLineColumn_3Param,
                                      KestroDOMString(uri, manager, uriLength), line, column);
    } else {
      KestroMessageLoader::getMessage(text, KestroMessages::LocationLineColumnOnly_2Param, line,
                                      column);
    }
  }
  result.append(text);
}

} // namespace

// The locator is read once, here, and not kept, so the exception stays valid after the locator has
// moved on or been destroyed.
XSLException::XSLException(const KestroDOMString &message, MemoryManager &manager,
                           const Locator *locator)
    : m_message(message, manager), m_uri(KestroLocator::getSystemId(locator), manager),
      m_lineNumber(KestroLocator::getLineNumber(locator)),
      m_columnNumber(KestroLocator::getColumnNumber(locator)), m_formatMessageOnly(false),
      m_memoryManager(manager) {}

// The flag, not the unknown position, sets this form apart: an exception built with a null locator
// also has no known position, yet its report still carries type and location.
XSLException::XSLException(const KestroDOMString &message, MemoryManager &manager)
    : m_message(message, manager), m_uri(manager), m_lineNumber(KestroLocator::getUnknownValue()),
      m_columnNumber(KestroLocator::getUnknownValue()), m_formatMessageOnly(true),
      m_memoryManager(manager) {}

// The source's memory manager is passed on explicitly, so it must outlive each copy made while the
// exception propagates.
XSLException::XSLException(const XSLException &other)
    : m_message(other.m_message, other.m_memoryManager), m_uri(other.m_uri, other.m_memoryManager),
      m_lineNumber(other.m_lineNumber), m_columnNumber(other.m_columnNumber),
      m_formatMessageOnly(other.m_formatMessageOnly), m_memoryManager(other.m_memoryManager) {}

XSLException::~XSLException() = default;

KestroDOMString &XSLException::defaultFormat(KestroDOMString &result) const {
  if (m_formatMessageOnly) {
    result.assign(m_message);
    return result;
  }
  // The static overload only appends, so earlier content has to go first.
  result.clear();
  const KestroDOMChar *type = getType();
  defaultFormat(m_message.c_str(), m_message.length(), m_uri.c_str(), m_uri.length(), m_lineNumber,
                m_columnNumber, type, KestroDOMString::length(type), result);
  return result;
}

void XSLException::defaultFormat(const KestroDOMString &message, const KestroDOMString &uri,
                                 tovra::XMLFileLoc lineNumber, tovra::XMLFileLoc columnNumber,
                                 const KestroDOMString &type, KestroDOMString &result) {
  defaultFormat(message.c_str(), message.length(), uri.c_str(), uri.length(), lineNumber,
                columnNumber, type.c_str(), type.length(), result);
}

void XSLException::defaultFormat(const KestroDOMChar *message, const KestroDOMChar *uri,
                                 tovra::XMLFileLoc lineNumber, tovra::XMLFileLoc columnNumber,
                                 const KestroDOMChar *type, KestroDOMString &result) {
  defaultFormat(message, message == nullptr ? 0 : KestroDOMString::length(message), uri,
                uri == nullptr ? 0 : KestroDOMString::length(uri), lineNumber, columnNumber, type,
                type == nullptr ? 0 : KestroDOMString::length(type), result);
}

// A null pointer or a zero length skips that part. Type "T" and message "bad" give "T: bad ("
// before the location; the parentheses are written even when type and message are both empty.
void XSLException::defaultFormat(const KestroDOMChar *message, size_type messageLength,
                                 const KestroDOMChar *uri, size_type uriLength,
                                 tovra::XMLFileLoc lineNumber, tovra::XMLFileLoc columnNumber,
                                 const KestroDOMChar *type, size_type typeLength,
                                 KestroDOMString &result) {
  if (type != nullptr && typeLength != 0) {
    result.append(type, typeLength);
    result.append(u": ");
  }
  if (message != nullptr && messageLength != 0) {
    result.append(message, messageLength);
  }
  result.append(u" (");
  appendLocation(uri, uri == nullptr ? 0 : uriLength, lineNumber, columnNumber, result);
  result.push_back(u')');
}

} // namespace kestro
