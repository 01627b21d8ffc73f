/*
 * Supplies the comment node's destructor, which adds no cleanup of its own.
 */
#include "kestro/dom/KestroComment.hpp"

namespace kestro {

KestroComment::~KestroComment() = default;

} // namespace kestro
