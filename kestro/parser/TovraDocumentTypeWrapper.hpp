// The document type of a parser-library DOM seen through the node model.
#pragma once

#include "kestro/dom/KestroDocumentType.hpp"
#include "kestro/parser/TovraNamedNodeMapWrapper.hpp"
#include "kestro/parser/TovraWrapperNodeBase.hpp"

namespace tovra {
class DOMDocumentType;
}

namespace kestro {

/// A document-type wrapper: its name, identifiers, internal subset and the entities and
/// notations the DTD declared. Made and owned by its TovraDocumentWrapper.
class TovraDocumentTypeWrapper : public TovraWrapperNodeBase<KestroDocumentType> {
public:
  TovraDocumentTypeWrapper(const tovra::DOMDocumentType *node,
                           const TovraWrapperNavigator &navigator,
                           const TovraWrapperStrings &strings, const KestroDOMString &publicId,
                           const KestroDOMString &systemId,
                           const KestroDOMString &internalSubset) noexcept;
  ~TovraDocumentTypeWrapper() override;

  const KestroNodeList *getChildNodes() const override;

  const KestroDOMString &getName() const override { return getNodeName(); }
  const KestroNamedNodeMap *getEntities() const override { return &m_entities; }
  const KestroNamedNodeMap *getNotations() const override { return &m_notations; }
  const KestroDOMString &getPublicId() const override { return m_publicId; }
  const KestroDOMString &getSystemId() const override { return m_systemId; }
  const KestroDOMString &getInternalSubset() const override { return m_internalSubset; }

  const tovra::DOMDocumentType *getTovraNode() const noexcept;

private:
  TovraNamedNodeMapWrapper m_entities;
  TovraNamedNodeMapWrapper m_notations;
  const KestroDOMString &m_publicId;
  const KestroDOMString &m_systemId;
  const KestroDOMString &m_internalSubset;
};

} // namespace kestro
