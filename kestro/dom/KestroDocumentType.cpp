/*
 * Defines the document type's destructor; its strings and maps belong to implementations.
 */
#include "kestro/dom/KestroDocumentType.hpp"

namespace kestro {

KestroDocumentType::~KestroDocumentType() = default;

} // namespace kestro
