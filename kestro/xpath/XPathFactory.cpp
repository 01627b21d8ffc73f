/*
 * Defines the abstract factory's virtual destructor in a single place.
 */
#include "kestro/xpath/XPathFactory.hpp"

namespace kestro {

XPathFactory::~XPathFactory() = default;

} // namespace kestro
