// Placeholder for a host-supplied validator.
#pragma once

#include "tovra/util/XMemory.hpp"

namespace tovra {

/// Validation is done by the parser's own back end; a validator handed to a parser
/// is adopted and deleted but takes no part in parsing.
class XMLValidator : public XMemory {
public:
  virtual ~XMLValidator() = default;
};

} // namespace tovra
