/*
 * Answers an attribute request with the address of one static empty map, so callers get a map, not
 * null.
 */
#include "kestro/dom/KestroSourceTreeElementNA.hpp"

#include "kestro/dom/KestroEmptyNamedNodeMap.hpp"

namespace kestro {

const KestroEmptyNamedNodeMap KestroSourceTreeElementNA::s_emptyAttributes;

KestroSourceTreeElementNA::~KestroSourceTreeElementNA() = default;

const KestroNamedNodeMap *KestroSourceTreeElementNA::getAttributes() const {
  return &s_emptyAttributes;
}

} // namespace kestro
