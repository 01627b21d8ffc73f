// The attributes of a parser-library DOM element as a SAX1 attribute list.
#pragma once

#include "tovra/sax/AttributeList.hpp"

namespace tovra {
class DOMNamedNodeMap;
}

namespace kestro {

/// Presents a DOM attribute map to result-event listeners: names are the attributes' node
/// names, values their node values, and every type is "CDATA" (the DOM keeps no declared
/// types). A null map is an empty list. The map is borrowed.
class TovraNamedNodeMapAttributeList : public tovra::AttributeList {
public:
  explicit TovraNamedNodeMapAttributeList(const tovra::DOMNamedNodeMap *map) noexcept
      : m_map(map) {}
  ~TovraNamedNodeMapAttributeList() override;

  tovra::XMLSize_t getLength() const override;
  const tovra::XMLCh *getName(tovra::XMLSize_t index) const override;
  const tovra::XMLCh *getType(tovra::XMLSize_t index) const override;
  const tovra::XMLCh *getValue(tovra::XMLSize_t index) const override;
  const tovra::XMLCh *getType(const tovra::XMLCh *name) const override;
  const tovra::XMLCh *getValue(const tovra::XMLCh *name) const override;
  /// name is UTF-8 (the local code page).
  const tovra::XMLCh *getValue(const char *name) const override;

private:
  const tovra::DOMNamedNodeMap *m_map;
};

} // namespace kestro
