/*
 * Defines the root destructor that makes deletion through KestroNode pointers well defined.
 */
#include "kestro/dom/KestroNode.hpp"

namespace kestro {

KestroNode::~KestroNode() = default;

} // namespace kestro
