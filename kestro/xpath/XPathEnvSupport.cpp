/*
 * Holds the out-of-line definition of the environment interface's virtual destructor.
 */
#include "kestro/xpath/XPathEnvSupport.hpp"

namespace kestro {

XPathEnvSupport::~XPathEnvSupport() = default;

} // namespace kestro
