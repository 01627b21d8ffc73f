/*
 * Reports no items for any index, so loops bounded by getLength() never run.
 */
#include "kestro/dom/KestroNodeListDummy.hpp"

namespace kestro {

KestroNodeListDummy::~KestroNodeListDummy() = default;

KestroNode *KestroNodeListDummy::item(size_type) const { return nullptr; }

KestroNodeList::size_type KestroNodeListDummy::getLength() const { return 0; }

} // namespace kestro
