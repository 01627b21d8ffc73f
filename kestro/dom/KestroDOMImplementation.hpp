// Document-level factory operations of a node implementation.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"

namespace kestro {

class KestroDocument;
class KestroDocumentType;

/// Feature queries and document creation for implementations that offer them (the wrapped
/// parser DOM); others refuse creation with KestroDOMException code 9.
class KestroDOMImplementation {
public:
  virtual ~KestroDOMImplementation();

  virtual bool hasFeature(const KestroDOMString &feature, const KestroDOMString &version) = 0;
  virtual KestroDocumentType *createDocumentType(const KestroDOMString &qualifiedName,
                                                 const KestroDOMString &publicId,
                                                 const KestroDOMString &systemId) = 0;
  virtual KestroDocument *createDocument(const KestroDOMString &namespaceURI,
                                         const KestroDOMString &qualifiedName,
                                         const KestroDocumentType &doctype) = 0;

protected:
  KestroDOMImplementation() = default;
  KestroDOMImplementation(const KestroDOMImplementation &) = default;
  KestroDOMImplementation &operator=(const KestroDOMImplementation &) = default;
};

} // namespace kestro
