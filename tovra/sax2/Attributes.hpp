// The attributes of one start tag as a SAX2 content handler sees them.
#pragma once

#include "tovra/util/TovraDefs.hpp"

namespace tovra {

/// SAX2 attribute view. Namespace declarations appear here (URI
/// "http://www.w3.org/2000/xmlns/", local name the declared prefix or "xmlns") only
/// when the namespace-prefixes feature is on; they come before the other
/// attributes. With the namespaces feature off, every attribute, declarations
/// included, has an empty URI and an empty local name. Types are the declared types
/// from the DTD ("CDATA", "ID", "IDREF", "IDREFS", "ENTITY", "ENTITIES", "NMTOKEN",
/// "NMTOKENS", "NOTATION", "ENUMERATION"), "CDATA" when undeclared; the first
/// declaration of an attribute wins. Attributes defaulted from the DTD follow the
/// specified ones. Strings are terminated and valid only during the startElement
/// call. Out-of-range indexes and absent names give null (-1 for getIndex).
class Attributes {
public:
  virtual ~Attributes() = default;

  virtual XMLSize_t getLength() const = 0;
  virtual const XMLCh *getURI(const XMLSize_t index) const = 0;
  virtual const XMLCh *getLocalName(const XMLSize_t index) const = 0;
  virtual const XMLCh *getQName(const XMLSize_t index) const = 0;
  virtual const XMLCh *getType(const XMLSize_t index) const = 0;
  virtual const XMLCh *getValue(const XMLSize_t index) const = 0;

  virtual int getIndex(const XMLCh *const uri, const XMLCh *const localPart) const = 0;
  virtual int getIndex(const XMLCh *const qName) const = 0;
  virtual const XMLCh *getType(const XMLCh *const uri, const XMLCh *const localPart) const = 0;
  virtual const XMLCh *getType(const XMLCh *const qName) const = 0;
  virtual const XMLCh *getValue(const XMLCh *const uri, const XMLCh *const localPart) const = 0;
  virtual const XMLCh *getValue(const XMLCh *const qName) const = 0;

protected:
  Attributes() = default;
  Attributes(const Attributes &) = default;
  Attributes &operator=(const Attributes &) = default;
};

} // namespace tovra
