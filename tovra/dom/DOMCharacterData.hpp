// Text-like nodes: text, CDATA sections and comments.
#pragma once

#include "tovra/dom/DOMNode.hpp"
#include "tovra/dom/impl/DOMTextBuffer.hpp"

namespace tovra {

/// The data of a text, CDATA section or comment node. Offsets and counts are
/// in UTF-16 units; an offset past the end throws INDEX_SIZE_ERR, a count that
/// runs past the end is cut at the end.
class DOMCharacterData : public DOMNode {
public:
  const XMLCh *getData() const { return fData.get(); }
  XMLSize_t getLength() const { return fData.length; }
  /// A terminated copy of the range, in the document's storage.
  const XMLCh *substringData(XMLSize_t offset, XMLSize_t count) const;
  void appendData(const XMLCh *arg);
  void insertData(XMLSize_t offset, const XMLCh *arg);
  void deleteData(XMLSize_t offset, XMLSize_t count);
  void replaceData(XMLSize_t offset, XMLSize_t count, const XMLCh *arg);
  void setData(const XMLCh *data);

protected:
  DOMCharacterData(DOMDocument *owner, NodeType type) : DOMNode(owner, type) {}
  ~DOMCharacterData() = default;
  void checkWritable() const;

  impl::DOMTextBuffer fData;

  friend class DOMNode;
  friend class DOMDocument;
  friend class impl::DOMTreeOps;
  friend class impl::DOMTreeBuilder;
};

} // namespace tovra
