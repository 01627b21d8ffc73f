// What an XML entity resolver is asked to find.
#pragma once

#include "tovra/util/TovraDefs.hpp"

namespace tovra {

class Locator;

/// Describes one external resource the parser needs. Strings are borrowed for the
/// duration of the resolveEntity call; any may be null.
class XMLResourceIdentifier {
public:
  enum ResourceIdentifierType {
    SchemaGrammar = 0,
    SchemaImport,
    SchemaInclude,
    SchemaRedefine,
    ExternalEntity,
    UnKnown = 255
  };

  XMLResourceIdentifier(const ResourceIdentifierType resourceIdentitiferType,
                        const XMLCh *const systemId, const XMLCh *const nameSpace = nullptr,
                        const XMLCh *const publicId = nullptr, const XMLCh *const baseURI = nullptr,
                        const Locator *locator = nullptr)
      : fResourceIdentifierType(resourceIdentitiferType), fPublicId(publicId), fSystemId(systemId),
        fBaseURI(baseURI), fNameSpace(nameSpace), fLocator(locator) {}

  ResourceIdentifierType getResourceIdentifierType() const { return fResourceIdentifierType; }
  const XMLCh *getPublicId() const { return fPublicId; }
  /// The system id as written in the document, or its absolute form where the
  /// parser has resolved it already (then the base is null).
  const XMLCh *getSystemId() const { return fSystemId; }
  const XMLCh *getSchemaLocation() const { return fSystemId; }
  /// The base it is relative to (the referring entity's system id).
  const XMLCh *getBaseURI() const { return fBaseURI; }
  const XMLCh *getNameSpace() const { return fNameSpace; }
  const Locator *getLocator() const { return fLocator; }

private:
  ResourceIdentifierType fResourceIdentifierType;
  const XMLCh *fPublicId;
  const XMLCh *fSystemId;
  const XMLCh *fBaseURI;
  const XMLCh *fNameSpace;
  const Locator *fLocator;
};

} // namespace tovra
