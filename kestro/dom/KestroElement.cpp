/*
 * Defines the element interface's destructor, run after that of the concrete element.
 */
#include "kestro/dom/KestroElement.hpp"

namespace kestro {

KestroElement::~KestroElement() = default;

} // namespace kestro
