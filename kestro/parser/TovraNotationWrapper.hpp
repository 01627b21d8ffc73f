// A notation declared in the DTD of a parser-library DOM, seen through the node model.
#pragma once

#include "kestro/dom/KestroNotation.hpp"
#include "kestro/parser/TovraWrapperNodeBase.hpp"

namespace tovra {
class DOMNotation;
}

namespace kestro {

/// A notation wrapper (a member of the document type's notation map). Made and owned by its
/// TovraDocumentWrapper.
class TovraNotationWrapper : public TovraWrapperNodeBase<KestroNotation> {
public:
  TovraNotationWrapper(const tovra::DOMNotation *node, const TovraWrapperNavigator &navigator,
                       const TovraWrapperStrings &strings, const KestroDOMString &publicId,
                       const KestroDOMString &systemId) noexcept;
  ~TovraNotationWrapper() override;

  const KestroNodeList *getChildNodes() const override;

  const KestroDOMString &getPublicId() const override { return m_publicId; }
  const KestroDOMString &getSystemId() const override { return m_systemId; }

  const tovra::DOMNotation *getTovraNode() const noexcept;

private:
  const KestroDOMString &m_publicId;
  const KestroDOMString &m_systemId;
};

} // namespace kestro
