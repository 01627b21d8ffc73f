/*
 * Holds the fragment interface's destructor; the class has no members to release.
 */
#include "kestro/dom/KestroDocumentFragment.hpp"

namespace kestro {

KestroDocumentFragment::~KestroDocumentFragment() = default;

} // namespace kestro
