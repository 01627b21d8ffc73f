/*
 * Passes feature queries to the parser's DOM implementation and refuses to create documents or
 * document types. The strings are converted on the way, and the implementation pointer is used
 * without a null check, so it must be set at construction.
 */
#include "kestro/parser/TovraDOMImplementationWrapper.hpp"

#include "kestro/foundation/KestroDOMException.hpp"
#include "kestro/parser/TovraWrapperHelper.hpp"
#include "tovra/dom/DOMImplementation.hpp"

namespace kestro {

TovraDOMImplementationWrapper::~TovraDOMImplementationWrapper() = default;

bool TovraDOMImplementationWrapper::hasFeature(const KestroDOMString &feature,
                                               const KestroDOMString &version) {
  // An empty version is sent as null, which the DOM standard reads as any version. A query for
  // "XML" with an empty version therefore asks whether the feature is supported at all.
  return m_implementation->hasFeature(
      TovraWrapperHelper::KestroDOMStringToTovraDOMString(feature),
      version.empty() ? nullptr : TovraWrapperHelper::KestroDOMStringToTovraDOMString(version));
}

KestroDocumentType *TovraDOMImplementationWrapper::createDocumentType(const KestroDOMString &,
                                                                      const KestroDOMString &,
                                                                      const KestroDOMString &) {
  // Throws before looking at its arguments, so a caller never receives a null document type.
  throw KestroDOMException(KestroDOMException::NOT_SUPPORTED_ERR);
}

KestroDocument *TovraDOMImplementationWrapper::createDocument(const KestroDOMString &,
                                                              const KestroDOMString &,
                                                              const KestroDocumentType &) {
  throw KestroDOMException(KestroDOMException::NOT_SUPPORTED_ERR);
}

} // namespace kestro
