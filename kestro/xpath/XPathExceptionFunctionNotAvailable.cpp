/*
 * Builds the error for an unavailable extension function by formatting the message into the
 * caller's buffer and passing it to the base exception.
 */
#include "kestro/xpath/XPathExceptionFunctionNotAvailable.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"

namespace kestro {

// The buffer also supplies the memory manager for the base class, so the caller's choice of buffer
// decides both.
XPathExceptionFunctionNotAvailable::XPathExceptionFunctionNotAvailable(
    const KestroDOMString &functionName, KestroDOMString &result, const Locator *locator)
    : KestroXPathException(formatMessage(functionName, result), result.getMemoryManager(),
                           locator) {}

XPathExceptionFunctionNotAvailable::XPathExceptionFunctionNotAvailable(
    const XPathExceptionFunctionNotAvailable &other) = default;

XPathExceptionFunctionNotAvailable::~XPathExceptionFunctionNotAvailable() = default;

const KestroDOMChar *XPathExceptionFunctionNotAvailable::getType() const {
  return u"XPathExceptionFunctionNotAvailable";
}

// The name is inserted as given; any namespace prefix must already be part of it.
const KestroDOMString &
XPathExceptionFunctionNotAvailable::formatMessage(const KestroDOMString &functionName,
                                                  KestroDOMString &result) {
  return KestroMessageLoader::getMessage(result, KestroMessages::FunctionNumberNotAvailable_1Param,
                                         functionName);
}

} // namespace kestro
