/*
 * Defines the virtual destructor through which resolvers are destroyed polymorphically.
 */
#include "kestro/xpath/PrefixResolver.hpp"

namespace kestro {

PrefixResolver::~PrefixResolver() = default;

} // namespace kestro
