// A parser-library DOM node list seen through the node model.
#pragma once

#include "kestro/dom/KestroNodeList.hpp"

namespace tovra {
class DOMNodeList;
}

namespace kestro {

class TovraDocumentWrapper;

/// Presents a DOM child list; each item is mapped to its wrapper through the owning
/// document. List and document are borrowed.
class TovraNodeListWrapper : public KestroNodeList {
public:
  TovraNodeListWrapper(const tovra::DOMNodeList *list, TovraDocumentWrapper *document) noexcept
      : m_list(list), m_document(document) {}
  TovraNodeListWrapper(const TovraNodeListWrapper &) = default;
  ~TovraNodeListWrapper() override;

  KestroNode *item(size_type index) const override;
  size_type getLength() const override;

  const tovra::DOMNodeList *getTovraNodeList() const noexcept { return m_list; }

  /// The list that nodes without children hand out.
  static const KestroNodeList &getEmptyList() noexcept;

private:
  const tovra::DOMNodeList *m_list;
  TovraDocumentWrapper *m_document;
};

} // namespace kestro
