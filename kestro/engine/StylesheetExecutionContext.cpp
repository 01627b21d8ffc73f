/*
 * Defines the interface's virtual destructor out of line, with default behaviour.
 */
#include "kestro/engine/StylesheetExecutionContext.hpp"

namespace kestro {

StylesheetExecutionContext::~StylesheetExecutionContext() = default;

} // namespace kestro
