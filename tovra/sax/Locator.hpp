// Where the parser is in its input while it reports an event or an error.
#pragma once

#include "tovra/util/TovraDefs.hpp"

namespace tovra {

/// Position of the current event. The parser hands one locator to the content or
/// document handler before the first event; it stays valid until the parse ends and
/// answers for whatever event is being reported at the time it is asked. Line and
/// column are 1-based; 0 means unknown.
class Locator {
public:
  virtual ~Locator() = default;

  virtual const XMLCh *getPublicId() const = 0;
  virtual const XMLCh *getSystemId() const = 0;
  virtual XMLFileLoc getLineNumber() const = 0;
  virtual XMLFileLoc getColumnNumber() const = 0;

protected:
  Locator() = default;
  Locator(const Locator &) = default;
  Locator &operator=(const Locator &) = default;
};

} // namespace tovra
