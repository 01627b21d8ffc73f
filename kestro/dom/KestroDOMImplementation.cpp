/*
 * Defines the virtual destructor that lets an implementation be deleted through this interface.
 */
#include "kestro/dom/KestroDOMImplementation.hpp"

namespace kestro {

KestroDOMImplementation::~KestroDOMImplementation() = default;

} // namespace kestro
