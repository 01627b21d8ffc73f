/*
 * Turns parser DOM failures into node-model exceptions by passing the code through one range
 * check.
 */
#include "kestro/parser/TovraDOMException.hpp"

#include "tovra/dom/DOMException.hpp"

namespace kestro {

// Takes a code already in node-model terms and does not translate it.
TovraDOMException::TovraDOMException(int code) noexcept : KestroDOMException(code) {}

TovraDOMException::TovraDOMException(const tovra::DOMException &exception) noexcept
    : KestroDOMException(translateErrorCode(exception.getCode())) {}

TovraDOMException::~TovraDOMException() = default;

int TovraDOMException::translateErrorCode(int tovraCode) noexcept {
  // Both ends are included: 1 and 15 pass unchanged, while 0 and 16 become UNKNOWN_ERR.
  if (tovraCode >= INDEX_SIZE_ERR && tovraCode <= INVALID_ACCESS_ERR) {
    return tovraCode;
  }
  return UNKNOWN_ERR;
}

} // namespace kestro
