/*
 * Reads go straight to the borrowed DOM list, and a found item is turned into its wrapper by the
 * owning document. A null list behaves as an empty one.
 */
#include "kestro/parser/TovraNodeListWrapper.hpp"

#include "kestro/dom/KestroNodeListDummy.hpp"
#include "kestro/parser/TovraDocumentWrapper.hpp"
#include "tovra/dom/DOMNodeList.hpp"

#include <limits>

namespace kestro {

TovraNodeListWrapper::~TovraNodeListWrapper() = default;

KestroNode *TovraNodeListWrapper::item(size_type index) const {
  // The null test comes first, so a wrapper over a null list does not touch m_document.
  return m_list == nullptr ? nullptr : m_document->mapNode(m_list->item(index));
}

KestroNodeList::size_type TovraNodeListWrapper::getLength() const {
  if (m_list == nullptr) {
    return 0;
  }
  const tovra::XMLSize_t length = m_list->getLength();
  // Clamps instead of wrapping: were size_type 32 bits and XMLSize_t 64, a length of 4294967296
  // would come back as 4294967295, not 0.
  constexpr tovra::XMLSize_t limit = std::numeric_limits<size_type>::max();
  return static_cast<size_type>(length > limit ? limit : length);
}

const KestroNodeList &TovraNodeListWrapper::getEmptyList() noexcept {
  // Built on the first call and shared by later callers, so its address stays the same.
  static const KestroNodeListDummy s_emptyList;
  return s_emptyList;
}

} // namespace kestro
