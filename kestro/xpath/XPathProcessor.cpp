#include "kestro/xpath/XPathProcessor.hpp"

namespace kestro {

XPathProcessor::~XPathProcessor() = default;

} // namespace kestro
