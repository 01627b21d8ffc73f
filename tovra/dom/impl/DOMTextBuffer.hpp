// Mutable terminated text kept in a document's arena.
#pragma once

#include "tovra/util/TovraDefs.hpp"

namespace tovra::impl {

class DOMDocumentStorage;

/// The data of a text-like node or the value of an attribute. Growth by
/// appending doubles the capacity so that building a long text piecewise stays
/// linear; replaced buffers remain in the arena until the document goes.
struct DOMTextBuffer {
  XMLCh *data = nullptr;
  XMLSize_t length = 0;
  XMLSize_t capacity = 0;

  const XMLCh *get() const { return data == nullptr ? u"" : data; }
  void assign(DOMDocumentStorage &storage, const XMLCh *s, XMLSize_t n);
  void append(DOMDocumentStorage &storage, const XMLCh *s, XMLSize_t n);
  /// Replaces `count` units at `offset` by `n` units of `s` (bounds already checked).
  void replace(DOMDocumentStorage &storage, XMLSize_t offset, XMLSize_t count, const XMLCh *s,
               XMLSize_t n);
};

} // namespace tovra::impl
