/*
 * Defines the virtual destructor through which lists are destroyed polymorphically.
 */
#include "kestro/xpath/NodeRefListBase.hpp"

namespace kestro {

NodeRefListBase::~NodeRefListBase() = default;

} // namespace kestro
