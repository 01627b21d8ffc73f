// Small conversions between the node model and the parser library's DOM.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "tovra/util/TovraDefs.hpp"

namespace kestro {

/// Static helpers shared by the wrapper classes and the DOM formatter.
class TovraWrapperHelper {
public:
  /// A terminated pointer to the string's units, as the DOM's operations take them.
  /// KestroDOMChar and XMLCh are the same type, so no copy is made; the pointer is valid
  /// while the string is unchanged.
  static const tovra::XMLCh *KestroDOMStringToTovraDOMString(const KestroDOMString &string) {
    return string.c_str();
  }

  /// Runs f, turning a parser-library DOM exception into a TovraDOMException.
  template <class F> static decltype(auto) translate(F &&f);

  /// Throws the TovraDOMException for a caught parser-library DOM exception.
  [[noreturn]] static void rethrowAsTovraDOMException();

  TovraWrapperHelper() = delete;
};

template <class F> decltype(auto) TovraWrapperHelper::translate(F &&f) {
  try {
    return f();
  } catch (...) {
    rethrowAsTovraDOMException();
  }
}

} // namespace kestro
