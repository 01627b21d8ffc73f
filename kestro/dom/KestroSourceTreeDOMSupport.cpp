/*
 * Answers document-order and unparsed-entity queries about source-tree nodes. Order comes from the
 * node indexes when both nodes have one and from DOMServices otherwise; entity lookups go through
 * the liaison to the document it maps.
 */
#include "kestro/dom/KestroSourceTreeDOMSupport.hpp"

#include "kestro/dom/DOMServices.hpp"
#include "kestro/dom/KestroSourceTreeDocument.hpp"
#include "kestro/dom/KestroSourceTreeHelper.hpp"
#include "kestro/dom/KestroSourceTreeParserLiaison.hpp"

namespace kestro {

KestroSourceTreeDOMSupport::~KestroSourceTreeDOMSupport() = default;

void KestroSourceTreeDOMSupport::reset() {}

const KestroDOMString &
KestroSourceTreeDOMSupport::getUnparsedEntityURI(const KestroDOMString &name,
                                                 const KestroDocument &document) const {
  // Without a liaison, or for a document it does not map, the answer is the shared empty string,
  // so the returned reference is valid either way.
  if (m_parserLiaison == nullptr) {
    return KestroSourceTreeHelper::s_emptyString;
  }
  const KestroSourceTreeDocument *const mapped = m_parserLiaison->mapDocument(&document);
  return mapped == nullptr ? KestroSourceTreeHelper::s_emptyString
                           : mapped->getUnparsedEntityURI(name);
}

bool KestroSourceTreeDOMSupport::isNodeAfter(const KestroNode &node1,
                                             const KestroNode &node2) const {
  if (node1.isIndexed() && node2.isIndexed()) {
    // The comparison is strict: with indexes 7 and 4 the result is true, and a node is not after
    // itself.
    return node2.getIndex() < node1.getIndex();
  }
  return DOMServices::isNodeAfter(node1, node2);
}

} // namespace kestro
