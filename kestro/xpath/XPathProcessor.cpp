/*
 * Forwards installFunction to XPath, so a function installed through any processor is shared by
 * all.
 */
#include "kestro/xpath/XPathProcessor.hpp"

#include "kestro/xpath/XPath.hpp"

namespace kestro {

XPathProcessor::~XPathProcessor() = default;

void XPathProcessor::installFunction(const KestroDOMString &name, const Function &function) {
  XPath::installFunction(name, function);
}

} // namespace kestro
