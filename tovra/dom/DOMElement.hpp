#pragma once

#include "tovra/dom/DOMNode.hpp"

namespace tovra {

class DOMAttr;

/// An element. Attributes live in its DOMNamedNodeMap (made on first use).
/// The setters create the attribute when it is missing and otherwise change
/// its value; names are checked as the document factory methods check them.
class DOMElement : public DOMNode {
public:
  const XMLCh *getTagName() const { return fName; }

  /// The value, or the empty string when there is no such attribute.
  const XMLCh *getAttribute(const XMLCh *name) const;
  DOMAttr *getAttributeNode(const XMLCh *name) const;
  DOMNodeList *getElementsByTagName(const XMLCh *name) const;
  void setAttribute(const XMLCh *name, const XMLCh *value);
  /// Returns the attribute it replaced (same name), or null.
  DOMAttr *setAttributeNode(DOMAttr *newAttr);
  /// Throws NOT_FOUND_ERR when the attribute is not one of this element's.
  DOMAttr *removeAttributeNode(DOMAttr *oldAttr);
  void removeAttribute(const XMLCh *name);
  bool hasAttribute(const XMLCh *name) const { return getAttributeNode(name) != nullptr; }

  const XMLCh *getAttributeNS(const XMLCh *namespaceURI, const XMLCh *localName) const;
  void setAttributeNS(const XMLCh *namespaceURI, const XMLCh *qualifiedName, const XMLCh *value);
  void removeAttributeNS(const XMLCh *namespaceURI, const XMLCh *localName);
  DOMAttr *getAttributeNodeNS(const XMLCh *namespaceURI, const XMLCh *localName) const;
  /// Returns the attribute it replaced (same namespace and local name), or null.
  DOMAttr *setAttributeNodeNS(DOMAttr *newAttr);
  DOMNodeList *getElementsByTagNameNS(const XMLCh *namespaceURI, const XMLCh *localName) const;
  bool hasAttributeNS(const XMLCh *namespaceURI, const XMLCh *localName) const {
    return getAttributeNodeNS(namespaceURI, localName) != nullptr;
  }

  /// Marks or unmarks an attribute as an ID; NOT_FOUND_ERR when it is not
  /// one of this element's.
  void setIdAttribute(const XMLCh *name, bool isId);
  void setIdAttributeNS(const XMLCh *namespaceURI, const XMLCh *localName, bool isId);
  void setIdAttributeNode(const DOMAttr *idAttr, bool isId);

  DOMElement *getFirstElementChild() const;
  DOMElement *getLastElementChild() const;
  DOMElement *getPreviousElementSibling() const;
  DOMElement *getNextElementSibling() const;
  XMLSize_t getChildElementCount() const;

protected:
  explicit DOMElement(DOMDocument *owner) : DOMNode(owner, ELEMENT_NODE) {}
  ~DOMElement() = default;

  DOMNamedNodeMap &attributes() const;
  void markId(DOMAttr *attr, bool isId);

  const XMLCh *fName = nullptr;
  const XMLCh *fNamespace = nullptr;
  /// Points into fName after the prefix; null for elements made without namespaces.
  const XMLCh *fLocal = nullptr;
  impl::DOMChildLinks fChildren;
  mutable std::atomic<DOMNamedNodeMap *> fAttributes{nullptr};

  friend class DOMNode;
  friend class DOMDocument;
  friend class DOMAttr;
  friend class DOMNamedNodeMap;
  friend class impl::DOMNodeCopier;
  friend class impl::DOMTreeOps;
  friend class impl::DOMTreeBuilder;
};

} // namespace tovra
