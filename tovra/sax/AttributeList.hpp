// The attributes of one start tag as a SAX1 document handler sees them.
#pragma once

#include "tovra/util/TovraDefs.hpp"

namespace tovra {

/// SAX1 attribute list: qualified names, declared types and values, in the order of
/// the start tag (namespace declarations are ordinary attributes here). Valid only
/// during the startElement call that passes it. Lookups by name return null when the
/// name is absent; lookups by index return null for an index out of range.
class AttributeList {
public:
  virtual ~AttributeList() = default;

  virtual XMLSize_t getLength() const = 0;
  virtual const XMLCh *getName(XMLSize_t index) const = 0;
  virtual const XMLCh *getType(XMLSize_t index) const = 0;
  virtual const XMLCh *getValue(XMLSize_t index) const = 0;
  virtual const XMLCh *getType(const XMLCh *name) const = 0;
  virtual const XMLCh *getValue(const XMLCh *name) const = 0;
  virtual const XMLCh *getValue(const char *name) const = 0;

protected:
  AttributeList() = default;
  AttributeList(const AttributeList &) = default;
  AttributeList &operator=(const AttributeList &) = default;
};

} // namespace tovra
