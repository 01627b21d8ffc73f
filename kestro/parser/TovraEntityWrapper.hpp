// A general entity declared in the DTD of a parser-library DOM, seen through the node model.
#pragma once

#include "kestro/dom/KestroEntity.hpp"
#include "kestro/parser/TovraWrapperNodeBase.hpp"

namespace tovra {
class DOMEntity;
}

namespace kestro {

/// An entity wrapper (a member of the document type's entity map); the notation name is
/// set for unparsed entities only. Made and owned by its TovraDocumentWrapper.
class TovraEntityWrapper : public TovraWrapperNodeBase<KestroEntity> {
public:
  TovraEntityWrapper(const tovra::DOMEntity *node, const TovraWrapperNavigator &navigator,
                     const TovraWrapperStrings &strings, const KestroDOMString &publicId,
                     const KestroDOMString &systemId, const KestroDOMString &notationName) noexcept;
  ~TovraEntityWrapper() override;

  const KestroNodeList *getChildNodes() const override;

  const KestroDOMString &getPublicId() const override { return m_publicId; }
  const KestroDOMString &getSystemId() const override { return m_systemId; }
  const KestroDOMString &getNotationName() const override { return m_notationName; }

  const tovra::DOMEntity *getTovraNode() const noexcept;

private:
  const KestroDOMString &m_publicId;
  const KestroDOMString &m_systemId;
  const KestroDOMString &m_notationName;
};

} // namespace kestro
