/*
 * Holds only the out-of-line destructor, which leaves the referenced strings alone.
 */
#include "kestro/xpath/KestroQNameByReference.hpp"

namespace kestro {

KestroQNameByReference::~KestroQNameByReference() = default;

} // namespace kestro
