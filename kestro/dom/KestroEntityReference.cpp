/*
 * Keeps the entity reference's virtual destructor in one translation unit.
 */
#include "kestro/dom/KestroEntityReference.hpp"

namespace kestro {

KestroEntityReference::~KestroEntityReference() = default;

} // namespace kestro
