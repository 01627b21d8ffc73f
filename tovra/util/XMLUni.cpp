/*
 * Defines the parser layer's shared names as null-terminated UTF-16 arrays with static storage, so
 * callers can keep pointers to them and must not free them. The header declares them without
 * bounds, so code elsewhere cannot take their size and has to scan for the terminator.
 */
#include "tovra/util/XMLUni.hpp"

namespace tovra {

// These URLs serve purely as identifiers that SAX2 callers pass as text, so one changed character
// makes a different feature name.
const XMLCh XMLUni::fgSAX2CoreNameSpaces[] = u"http://xml.org/sax/features/namespaces";
const XMLCh XMLUni::fgSAX2CoreNameSpacePrefixes[] =
    u"http://xml.org/sax/features/namespace-prefixes";
const XMLCh XMLUni::fgSAX2CoreValidation[] = u"http://xml.org/sax/features/validation";

const XMLCh XMLUni::fgTovraDynamic[] = u"urn:tovra:features:validation:dynamic";
const XMLCh XMLUni::fgTovraSchema[] = u"urn:tovra:features:validation:schema";
const XMLCh XMLUni::fgTovraLoadExternalDTD[] = u"urn:tovra:features:load-external-dtd";
const XMLCh XMLUni::fgTovraLoadExternalEntities[] =
    u"urn:tovra:features:load-external-entities";
const XMLCh XMLUni::fgTovraContinueAfterFatalError[] =
    u"urn:tovra:features:continue-after-fatal-error";

const XMLCh XMLUni::fgTovraSchemaExternalSchemaLocation[] =
    u"urn:tovra:properties:schema:external-schemaLocation";
const XMLCh XMLUni::fgTovraSchemaExternalNoNameSpaceSchemaLocation[] =
    u"urn:tovra:properties:schema:external-noNamespaceSchemaLocation";

// Narrow char, unlike the XMLCh strings around it.
const char XMLUni::fgTovracDefaultLocale[] = "en_US";

const XMLCh XMLUni::fgCDATAString[] = u"CDATA";
const XMLCh XMLUni::fgIDString[] = u"ID";
const XMLCh XMLUni::fgIDRefString[] = u"IDREF";
const XMLCh XMLUni::fgIDRefsString[] = u"IDREFS";
const XMLCh XMLUni::fgEntityString[] = u"ENTITY";
const XMLCh XMLUni::fgEntitiesString[] = u"ENTITIES";
const XMLCh XMLUni::fgNmTokenString[] = u"NMTOKEN";
const XMLCh XMLUni::fgNmTokensString[] = u"NMTOKENS";
const XMLCh XMLUni::fgNotationString[] = u"NOTATION";
// Not a DTD keyword: a declaration lists the values themselves, as in (a|b).
const XMLCh XMLUni::fgEnumerationString[] = u"ENUMERATION";

// Fixed by the namespaces standard and matched character by character; note that the xmlns name
// ends in a slash and this one does not.
const XMLCh XMLUni::fgXMLURIName[] = u"http://www.w3.org/XML/1998/namespace";
const XMLCh XMLUni::fgXMLNSURIName[] = u"http://www.w3.org/2000/xmlns/";
const XMLCh XMLUni::fgXMLNSString[] = u"xmlns";
const XMLCh XMLUni::fgXMLString[] = u"xml";
const XMLCh XMLUni::fgZeroLenString[] = u"";

} // namespace tovra
