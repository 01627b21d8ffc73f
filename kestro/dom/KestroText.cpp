/*
 * Defines the virtual destructor shared by all text node classes.
 */
#include "kestro/dom/KestroText.hpp"

namespace kestro {

KestroText::~KestroText() = default;

} // namespace kestro
