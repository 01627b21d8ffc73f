// SAX2 declaration events from the DTD.
#pragma once

#include "tovra/util/TovraDefs.hpp"

namespace tovra {

/// Element, attribute and entity declarations, in the order the parser reads them
/// (internal subset first, then the external subset). Parameter entities have names
/// starting with '%'. External identifiers are as written (null when absent).
class DeclHandler {
public:
  virtual ~DeclHandler() = default;

  /// `model` is the content model text, e.g. "(a|b)*", "EMPTY", "ANY".
  virtual void elementDecl(const XMLCh *const name, const XMLCh *const model) = 0;
  /// `mode` is "#IMPLIED", "#REQUIRED", "#FIXED" or null; `value` is the default or null.
  virtual void attributeDecl(const XMLCh *const eName, const XMLCh *const aName,
                             const XMLCh *const type, const XMLCh *const mode,
                             const XMLCh *const value) = 0;
  virtual void internalEntityDecl(const XMLCh *const name, const XMLCh *const value) = 0;
  virtual void externalEntityDecl(const XMLCh *const name, const XMLCh *const publicId,
                                  const XMLCh *const systemId) = 0;

protected:
  DeclHandler() = default;
  DeclHandler(const DeclHandler &) = default;
  DeclHandler &operator=(const DeclHandler &) = default;
};

} // namespace tovra
