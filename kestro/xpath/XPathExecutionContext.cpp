#include "kestro/xpath/XPathExecutionContext.hpp"

namespace kestro {

XPathExecutionContext::~XPathExecutionContext() = default;

} // namespace kestro
