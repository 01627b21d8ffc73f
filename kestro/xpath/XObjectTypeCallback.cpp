/*
 * Holds the visitor's out-of-line virtual destructor; the operations are left to derived classes.
 */
#include "kestro/xpath/XObjectTypeCallback.hpp"

namespace kestro {

XObjectTypeCallback::~XObjectTypeCallback() = default;

} // namespace kestro
