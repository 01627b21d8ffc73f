/*
 * Anchors the abstract base's virtual destructor in one translation unit.
 */
#include "kestro/api/KestroCompiledStylesheet.hpp"

namespace kestro {

KestroCompiledStylesheet::~KestroCompiledStylesheet() = default;

} // namespace kestro
