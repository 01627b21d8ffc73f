/*
 * Anchors the CDATA section class here by defining its virtual destructor out of line.
 */
#include "kestro/dom/KestroCDATASection.hpp"

namespace kestro {

KestroCDATASection::~KestroCDATASection() = default;

} // namespace kestro
