/*
 * Defines the processing instruction's destructor outside the header, in one place.
 */
#include "kestro/dom/KestroProcessingInstruction.hpp"

namespace kestro {

KestroProcessingInstruction::~KestroProcessingInstruction() = default;

} // namespace kestro
