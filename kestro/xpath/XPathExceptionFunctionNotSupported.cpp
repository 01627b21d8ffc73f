/*
 * Builds the error for an unknown XPath function name. Unlike a caller of formatMessage, the
 * constructor's caller supplies no buffer, only a memory manager, so a helper creates the message
 * string itself.
 */
#include "kestro/xpath/XPathExceptionFunctionNotSupported.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"

namespace kestro {

namespace {

// Returns the string by value because the base class is initialized before the body runs; the
// temporary lasts until the base constructor has finished.
KestroDOMString buildMessage(const KestroDOMChar *functionName, MemoryManager &manager) {
  KestroDOMString result(manager);
  XPathExceptionFunctionNotSupported::formatMessage(functionName, result);
  return result;
}

} // namespace

XPathExceptionFunctionNotSupported::XPathExceptionFunctionNotSupported(
    const KestroDOMChar *functionName, MemoryManager &manager, const Locator *locator)
    : KestroXPathException(buildMessage(functionName, manager), manager, locator) {}

XPathExceptionFunctionNotSupported::XPathExceptionFunctionNotSupported(
    const XPathExceptionFunctionNotSupported &other) = default;

XPathExceptionFunctionNotSupported::~XPathExceptionFunctionNotSupported() = default;

const KestroDOMChar *XPathExceptionFunctionNotSupported::getType() const {
  return u"XPathExceptionFunctionNotSupported";
}

// Accepts a null name and formats it as empty text, so the constructor accepts null too.
const KestroDOMString &
XPathExceptionFunctionNotSupported::formatMessage(const KestroDOMChar *functionName,
                                                  KestroDOMString &result) {
  // The loader builds the text in its own bounded buffer and keeps pairs whole.
  return KestroMessageLoader::getMessage(result,
                                         KestroMessages::FunctionNotKnownXPathFunction_1Param,
                                         functionName == nullptr ? u"" : functionName);
}

} // namespace kestro
