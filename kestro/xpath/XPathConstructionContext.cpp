/*
 * Holds the out-of-line definition of the abstract context's virtual destructor.
 */
#include "kestro/xpath/XPathConstructionContext.hpp"

namespace kestro {

XPathConstructionContext::~XPathConstructionContext() = default;

} // namespace kestro
