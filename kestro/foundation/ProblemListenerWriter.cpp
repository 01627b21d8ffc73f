/*
 * Gives the abstract sink's virtual destructor its one out-of-line definition.
 */
#include "kestro/foundation/ProblemListenerWriter.hpp"

namespace kestro {

ProblemListenerWriter::~ProblemListenerWriter() = default;

} // namespace kestro
