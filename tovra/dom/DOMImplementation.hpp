#pragma once

#include "tovra/util/MemoryManager.hpp"
#include "tovra/util/PlatformUtils.hpp"

namespace tovra {

class DOMDocument;
class DOMDocumentType;

/// The entry point for making documents without parsing. One process-wide
/// instance, from getImplementation().
class DOMImplementation {
public:
  static DOMImplementation *getImplementation();

  /// True for "Core" and "XML" at versions null, "", "1.0", "2.0" and "3.0".
  bool hasFeature(const XMLCh *feature, const XMLCh *version) const;
  /// A document type owned by nobody until it is passed to createDocument
  /// (or appended to a document); if it never is, the caller frees it with
  /// release(). Throws INVALID_CHARACTER_ERR / NAMESPACE_ERR for a bad name.
  DOMDocumentType *
  createDocumentType(const XMLCh *qualifiedName, const XMLCh *publicId, const XMLCh *systemId,
                     MemoryManager *manager = XMLPlatformUtils::fgMemoryManager) const;
  /// A new document with a document element of this name (none when the name
  /// is null) and the given document type, which the document then owns.
  /// WRONG_DOCUMENT_ERR when the document type already belongs to a document.
  DOMDocument *createDocument(const XMLCh *namespaceURI, const XMLCh *qualifiedName,
                              DOMDocumentType *doctype,
                              MemoryManager *manager = XMLPlatformUtils::fgMemoryManager) const;
  /// A new empty document; the caller frees it with release().
  DOMDocument *createDocument(MemoryManager *manager = XMLPlatformUtils::fgMemoryManager) const;

  DOMImplementation(const DOMImplementation &) = delete;
  DOMImplementation &operator=(const DOMImplementation &) = delete;

private:
  DOMImplementation() = default;
};

} // namespace tovra
