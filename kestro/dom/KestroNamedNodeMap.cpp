/*
 * Defines the map interface's destructor, which does not delete the listed nodes.
 */
#include "kestro/dom/KestroNamedNodeMap.hpp"

namespace kestro {

KestroNamedNodeMap::~KestroNamedNodeMap() = default;

} // namespace kestro
