/*
 * Gives the abstract builder its out-of-line destructor and nothing else.
 */
#include "kestro/api/KestroDocumentBuilder.hpp"

namespace kestro {

KestroDocumentBuilder::~KestroDocumentBuilder() = default;

} // namespace kestro
