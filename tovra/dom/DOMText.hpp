#pragma once

#include "tovra/dom/DOMCharacterData.hpp"

namespace tovra {

/// A text node (and the base of CDATA sections).
class DOMText : public DOMCharacterData {
public:
  /// Splits at `offset`: this node keeps the first part, the returned new
  /// sibling (inserted after it when it has a parent) the rest.
  DOMText *splitText(XMLSize_t offset);
  /// True for white space in element content, as marked by the parser from
  /// the DTD's content models.
  bool getIsElementContentWhitespace() const { return hasFlag(kIgnorable); }
  bool isIgnorableWhitespace() const { return hasFlag(kIgnorable); }
  void setIgnorableWhitespace(bool on) { setFlag(kIgnorable, on); }
  /// The text of this node and its logically adjacent text siblings.
  const XMLCh *getWholeText() const;

protected:
  DOMText(DOMDocument *owner, NodeType type = TEXT_NODE) : DOMCharacterData(owner, type) {}
  ~DOMText() = default;
  friend class DOMDocument;
};

} // namespace tovra
