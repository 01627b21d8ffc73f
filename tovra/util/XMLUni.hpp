// Constant strings of the parser layer: feature and property names, attribute types,
// well-known namespace URIs.
#pragma once

#include "tovra/util/TovraDefs.hpp"

namespace tovra {

class XMLUni {
public:
  // SAX2 core features.
  static const XMLCh fgSAX2CoreNameSpaces[];
  static const XMLCh fgSAX2CoreNameSpacePrefixes[];
  static const XMLCh fgSAX2CoreValidation[];

  // The layer's own features (all booleans).
  /// With validation on: validate only documents that have a grammar.
  static const XMLCh fgTovraDynamic[];
  /// With validation on: also validate against XML Schema.
  static const XMLCh fgTovraSchema[];
  /// Read the external DTD subset even when not validating (default true).
  static const XMLCh fgTovraLoadExternalDTD[];
  /// Read anything from outside the document (default true). When off, no external
  /// DTD subset is read, and a reference to an external entity (or an external
  /// schema) is a fatal error; entity resolvers are not asked either.
  static const XMLCh fgTovraLoadExternalEntities[];
  /// Accepted for compatibility: the parser always stops at the first fatal error
  /// (and the parse then fails), whatever this says.
  static const XMLCh fgTovraContinueAfterFatalError[];

  // The layer's own properties (values are `const XMLCh*`).
  /// White-space separated pairs "namespace location ...".
  static const XMLCh fgTovraSchemaExternalSchemaLocation[];
  /// One schema location for elements in no namespace.
  static const XMLCh fgTovraSchemaExternalNoNameSpaceSchemaLocation[];

  /// The locale name hosts pass to XMLPlatformUtils::Initialize.
  static const char fgTovracDefaultLocale[];

  // Attribute types as reported by Attributes and AttributeList.
  static const XMLCh fgCDATAString[];
  static const XMLCh fgIDString[];
  static const XMLCh fgIDRefString[];
  static const XMLCh fgIDRefsString[];
  static const XMLCh fgEntityString[];
  static const XMLCh fgEntitiesString[];
  static const XMLCh fgNmTokenString[];
  static const XMLCh fgNmTokensString[];
  static const XMLCh fgNotationString[];
  static const XMLCh fgEnumerationString[];

  // Namespaces and names.
  static const XMLCh fgXMLURIName[];
  static const XMLCh fgXMLNSURIName[];
  static const XMLCh fgXMLNSString[];
  static const XMLCh fgXMLString[];
  static const XMLCh fgZeroLenString[];

  XMLUni() = delete;
};

} // namespace tovra
