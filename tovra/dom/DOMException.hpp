#pragma once

#include "tovra/util/TovraDefs.hpp"

#include <exception>

namespace tovra {

/// Thrown by DOM operations that break the W3C rules. `code` is the W3C
/// ExceptionCode; `msg` a fixed English text for it (static storage).
class DOMException : public std::exception {
public:
  enum ExceptionCode : short {
    INDEX_SIZE_ERR = 1,
    DOMSTRING_SIZE_ERR = 2,
    HIERARCHY_REQUEST_ERR = 3,
    WRONG_DOCUMENT_ERR = 4,
    INVALID_CHARACTER_ERR = 5,
    NO_DATA_ALLOWED_ERR = 6,
    NO_MODIFICATION_ALLOWED_ERR = 7,
    NOT_FOUND_ERR = 8,
    NOT_SUPPORTED_ERR = 9,
    INUSE_ATTRIBUTE_ERR = 10,
    INVALID_STATE_ERR = 11,
    SYNTAX_ERR = 12,
    INVALID_MODIFICATION_ERR = 13,
    NAMESPACE_ERR = 14,
    INVALID_ACCESS_ERR = 15,
    VALIDATION_ERR = 16,
    TYPE_MISMATCH_ERR = 17
  };

  explicit DOMException(short exceptionCode);

  short getCode() const { return code; }
  const XMLCh *getMessage() const { return msg; }
  const char *what() const noexcept override;

  short code;
  const XMLCh *msg;
};

} // namespace tovra
