#pragma once

#include "tovra/dom/DOMNode.hpp"
#include "tovra/dom/impl/DOMTextBuffer.hpp"

namespace tovra {

/// An attribute. Its value is kept as one text (the attribute has no child
/// nodes in this DOM); entity references in attribute values arrive expanded.
class DOMAttr : public DOMNode {
public:
  const XMLCh *getName() const { return fName; }
  /// False for an attribute that the parser added from a DTD default.
  bool getSpecified() const { return hasFlag(kSpecified); }
  void setSpecified(bool on) { setFlag(kSpecified, on); }
  const XMLCh *getValue() const { return fValue.get(); }
  void setValue(const XMLCh *value);
  DOMElement *getOwnerElement() const;
  /// True for attributes of DTD type ID (set by the parser) or marked with
  /// DOMElement::setIdAttribute*; getElementById finds their elements.
  bool isId() const { return hasFlag(kIsId); }

protected:
  explicit DOMAttr(DOMDocument *owner) : DOMNode(owner, ATTRIBUTE_NODE) {
    setFlag(kSpecified, true);
  }
  ~DOMAttr() = default;

  const XMLCh *fName = nullptr;
  const XMLCh *fNamespace = nullptr;
  /// Points into fName after the prefix; null for attributes made without namespaces.
  const XMLCh *fLocal = nullptr;
  impl::DOMTextBuffer fValue;

  friend class DOMNode;
  friend class DOMDocument;
  friend class DOMElement;
  friend class DOMNamedNodeMap;
  friend class impl::DOMTreeOps;
  friend class impl::DOMTreeBuilder;
};

} // namespace tovra
