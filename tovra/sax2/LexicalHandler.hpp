// SAX2 lexical events: comments, CDATA boundaries, the DTD and entity boundaries.
#pragma once

#include "tovra/util/TovraDefs.hpp"

namespace tovra {

/// Lexical structure the content handler does not see. Comments inside the DTD
/// (internal or external subset) arrive between startDTD and endDTD, so a handler
/// that builds a document tree can tell them from document comments. The external
/// subset is bracketed by startEntity("[dtd]")/endEntity("[dtd]"). Entity
/// boundaries of general entities are not reported: their replacement text arrives
/// as ordinary content.
class LexicalHandler {
public:
  virtual ~LexicalHandler() = default;

  virtual void comment(const XMLCh *const chars, const XMLSize_t length) = 0;
  virtual void endCDATA() = 0;
  virtual void endDTD() = 0;
  virtual void endEntity(const XMLCh *const name) = 0;
  virtual void startCDATA() = 0;
  /// Identifiers as written in the DOCTYPE; null when absent.
  virtual void startDTD(const XMLCh *const name, const XMLCh *const publicId,
                        const XMLCh *const systemId) = 0;
  virtual void startEntity(const XMLCh *const name) = 0;

protected:
  LexicalHandler() = default;
  LexicalHandler(const LexicalHandler &) = default;
  LexicalHandler &operator=(const LexicalHandler &) = default;
};

} // namespace tovra
