/*
 * Defines the virtual destructor, which lets formatters be destroyed through this base.
 */
#include "kestro/engine/FormatNumberFunctor.hpp"

namespace kestro {

FormatNumberFunctor::~FormatNumberFunctor() = default;

} // namespace kestro
