/*
 * Tags character data as a comment node; the protected constructor leaves creation to the
 * befriended document.
 */
#pragma once

#include "tovra/dom/DOMCharacterData.hpp"

namespace tovra {

/// A comment.
class DOMComment : public DOMCharacterData {
protected:
  explicit DOMComment(DOMDocument *owner) : DOMCharacterData(owner, COMMENT_NODE) {}
  ~DOMComment() = default;
  friend class DOMDocument;
};

} // namespace tovra
