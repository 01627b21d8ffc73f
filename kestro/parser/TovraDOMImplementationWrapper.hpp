// The parser library's DOM implementation seen through the node model.
#pragma once

#include "kestro/dom/KestroDOMImplementation.hpp"

namespace tovra {
class DOMImplementation;
}

namespace kestro {

/// Answers feature queries from the parser library's DOM implementation. The node model is
/// read-only, so the creation operations are refused with KestroDOMException code 9;
/// documents to fill are made with TovraParserLiaison::createDOMFactory instead. The
/// implementation is borrowed (it is process-wide).
class TovraDOMImplementationWrapper : public KestroDOMImplementation {
public:
  explicit TovraDOMImplementationWrapper(const tovra::DOMImplementation *implementation) noexcept
      : m_implementation(implementation) {}
  ~TovraDOMImplementationWrapper() override;

  bool hasFeature(const KestroDOMString &feature, const KestroDOMString &version) override;
  KestroDocumentType *createDocumentType(const KestroDOMString &qualifiedName,
                                         const KestroDOMString &publicId,
                                         const KestroDOMString &systemId) override;
  KestroDocument *createDocument(const KestroDOMString &namespaceURI,
                                 const KestroDOMString &qualifiedName,
                                 const KestroDocumentType &doctype) override;

  const tovra::DOMImplementation *getTovraNode() const noexcept { return m_implementation; }

private:
  const tovra::DOMImplementation *m_implementation;
};

} // namespace kestro
