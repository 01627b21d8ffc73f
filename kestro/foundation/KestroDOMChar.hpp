// The UTF-16 code unit that every string of the library is made of.
#pragma once

#include "tovra/util/TovraDefs.hpp"

namespace kestro {

/// One UTF-16 code unit. It is the parser layer's XMLCh, so text passes between
/// the two layers without conversion.
using KestroDOMChar = tovra::XMLCh;

} // namespace kestro
