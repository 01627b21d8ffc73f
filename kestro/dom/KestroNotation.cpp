/*
 * Supplies the notation interface's destructor, which has nothing of its own to free.
 */
#include "kestro/dom/KestroNotation.hpp"

namespace kestro {

KestroNotation::~KestroNotation() = default;

} // namespace kestro
