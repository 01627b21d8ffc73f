/*
 * Defines the list interface's destructor, which leaves the listed nodes alone.
 */
#include "kestro/dom/KestroNodeList.hpp"

namespace kestro {

KestroNodeList::~KestroNodeList() = default;

} // namespace kestro
