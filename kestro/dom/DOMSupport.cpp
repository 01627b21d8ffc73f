/*
 * Gives fixed answers to an execution context's questions and keeps no state; the empty string it
 * returns needs DOMServices::initialize() to have run.
 */
#include "kestro/dom/DOMSupport.hpp"

#include "kestro/dom/DOMServices.hpp"

namespace kestro {

const KestroDOMString &DOMSupportDefault::getUnparsedEntityURI(const KestroDOMString &,
                                                               const KestroDocument &) const {
  return DOMServices::s_emptyString;
}

bool DOMSupportDefault::isNodeAfter(const KestroNode &node1, const KestroNode &node2) const {
  return DOMServices::isNodeAfter(node1, node2);
}

} // namespace kestro
