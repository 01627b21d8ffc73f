// Notations and unparsed entities declared in the document type.
#pragma once

#include "tovra/util/TovraDefs.hpp"

namespace tovra {

/// Told about the declarations a processor needs to interpret unparsed entities.
/// System identifiers are absolute (resolved against the entity's base); a missing
/// identifier is null.
class DTDHandler {
public:
  virtual ~DTDHandler() = default;

  virtual void notationDecl(const XMLCh *const name, const XMLCh *const publicId,
                            const XMLCh *const systemId) = 0;
  virtual void unparsedEntityDecl(const XMLCh *const name, const XMLCh *const publicId,
                                  const XMLCh *const systemId, const XMLCh *const notationName) = 0;
  /// Called at the start of every parse, before any declaration of the new document.
  virtual void resetDocType() = 0;

protected:
  DTDHandler() = default;
  DTDHandler(const DTDHandler &) = default;
  DTDHandler &operator=(const DTDHandler &) = default;
};

} // namespace tovra
