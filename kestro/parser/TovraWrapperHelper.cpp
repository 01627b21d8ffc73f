#include "kestro/parser/TovraWrapperHelper.hpp"

#include "kestro/parser/TovraDOMException.hpp"
#include "tovra/dom/DOMException.hpp"

namespace kestro {

void TovraWrapperHelper::rethrowAsTovraDOMException() {
  try {
    throw;
  } catch (const tovra::DOMException &exception) {
    throw TovraDOMException(exception);
  }
}

} // namespace kestro
