/*
 * Gives the listener interface's virtual destructor its one definition.
 */
#include "kestro/engine/TraceListener.hpp"

namespace kestro {

TraceListener::~TraceListener() = default;

} // namespace kestro
