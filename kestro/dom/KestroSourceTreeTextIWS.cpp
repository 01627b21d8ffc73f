#include "kestro/dom/KestroSourceTreeTextIWS.hpp"

namespace kestro {

KestroSourceTreeTextIWS::KestroSourceTreeTextIWS(const KestroDOMString &data, KestroNode *parent,
                                                 KestroNode *previousSibling,
                                                 KestroNode *nextSibling, IndexType index)
    : KestroSourceTreeText(data, parent, previousSibling, nextSibling, index) {}

KestroSourceTreeTextIWS::~KestroSourceTreeTextIWS() = default;

bool KestroSourceTreeTextIWS::isWhitespace() const { return true; }

} // namespace kestro
