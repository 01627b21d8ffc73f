// A DOM exception of the parser library, seen as the node model's exception.
#pragma once

#include "kestro/foundation/KestroDOMException.hpp"

namespace tovra {
class DOMException;
}

namespace kestro {

/// Carries a parser-library DOM failure into the library: the W3C codes 1 to 15 keep
/// their numbers, every other code (the Level 3 validation codes, or anything unknown)
/// becomes UNKNOWN_ERR, so callers only ever meet codes the node model defines.
class TovraDOMException : public KestroDOMException {
public:
  explicit TovraDOMException(int code = UNKNOWN_ERR) noexcept;
  explicit TovraDOMException(const tovra::DOMException &exception) noexcept;
  TovraDOMException(const TovraDOMException &) = default;
  TovraDOMException &operator=(const TovraDOMException &) = default;
  ~TovraDOMException() override;

  /// The node-model code for a parser-library DOM code.
  static int translateErrorCode(int tovraCode) noexcept;
};

} // namespace kestro
