// Misuse of a wrapped parser DOM.
#pragma once

#include "kestro/parser/TovraDOMException.hpp"

namespace kestro {

/// Thrown when a wrapped document is asked about a node it cannot answer for: a node of
/// another document (WRONG_DOCUMENT_ERR) or a document fragment, which the wrapper does
/// not present (NOT_SUPPORTED_ERR).
class TovraDOMWrapperException : public TovraDOMException {
public:
  explicit TovraDOMWrapperException(int code = UNKNOWN_ERR) noexcept;
  explicit TovraDOMWrapperException(const tovra::DOMException &exception) noexcept;
  TovraDOMWrapperException(const TovraDOMWrapperException &) = default;
  TovraDOMWrapperException &operator=(const TovraDOMWrapperException &) = default;
  ~TovraDOMWrapperException() override;
};

} // namespace kestro
