/*
 * Gives XPath syntax errors a type of their own, so that they can be caught apart from other XPath
 * errors. Message, manager and locator are handed to the base class; getType alone differs.
 */
#include "kestro/xpath/XPathParserException.hpp"

namespace kestro {

XPathParserException::XPathParserException(const KestroDOMString &message, MemoryManager &manager,
                                           const Locator *locator)
    : KestroXPathException(message, manager, locator) {}

XPathParserException::XPathParserException(const KestroDOMString &message, MemoryManager &manager)
    : KestroXPathException(message, manager) {}

XPathParserException::XPathParserException(const XPathParserException &other) = default;

XPathParserException::~XPathParserException() = default;

const KestroDOMChar *XPathParserException::getType() const { return u"XPathParserException"; }

} // namespace kestro
