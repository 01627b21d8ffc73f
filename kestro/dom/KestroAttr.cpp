/*
 * Supplies the default answer for attributes, which namespace nodes override.
 */
#include "kestro/dom/KestroAttr.hpp"

namespace kestro {

KestroAttr::~KestroAttr() = default;

bool KestroAttr::isNamespaceNode() const { return false; }

} // namespace kestro
