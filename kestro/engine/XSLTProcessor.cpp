/*
 * Defines the destructor that the processor interface declares for its implementations.
 */
#include "kestro/engine/XSLTProcessor.hpp"

namespace kestro {

XSLTProcessor::~XSLTProcessor() = default;

} // namespace kestro
