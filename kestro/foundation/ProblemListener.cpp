/*
 * Defines the virtual destructor of the listener interface out of line.
 */
#include "kestro/foundation/ProblemListener.hpp"

namespace kestro {

ProblemListener::~ProblemListener() = default;

} // namespace kestro
