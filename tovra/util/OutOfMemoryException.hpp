#pragma once

#include <exception>

namespace tovra {

/// Thrown by memory managers when an allocation cannot be satisfied.
class OutOfMemoryException : public std::exception {
public:
  const char *what() const noexcept override { return "out of memory"; }
};

} // namespace tovra
