/*
 * Handles the parts of XML serialization that need neither an output buffer nor character rules.
 * Non-empty text events go either to charactersRaw or to the derived serializer's writeCharacters
 * and writeCDATA, depending on m_nextIsRaw, which processingInstruction raises when it recognises
 * the raw-text marker. The flag covers one non-empty text event, so the order in which events
 * arrive decides what goes out raw. The throw helpers format code points as hexadecimal, fill in a
 * catalogue message and raise it as a SAXException.
 */
#include "kestro/serializer/KestroXMLSerializerBase.hpp"

#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "tovra/sax/SAXException.hpp"

namespace kestro {

const KestroDOMChar KestroXMLSerializerBase::s_utf8String[] = u"UTF-8";
const KestroDOMChar KestroXMLSerializerBase::s_utf16String[] = u"UTF-16";
const KestroDOMChar KestroXMLSerializerBase::s_1_0String[] = u"1.0";
const KestroDOMChar KestroXMLSerializerBase::s_1_1String[] = u"1.1";
// Compared as a prefix, so "-//W3C//DTD XHTML 1.0 Strict//EN" and "-//W3C//DTD XHTML 1.1//EN" both
// turn on the space before "/>".
const KestroDOMChar KestroXMLSerializerBase::s_xhtmlDocTypePublicPrefix[] = u"-//W3C//DTD XHTML";

void KestroXMLSerializerBase::initialize(MemoryManager & /* manager */) {}

void KestroXMLSerializerBase::terminate() {}

// m_spaceBeforeClose is worked out from the doctypePublic parameter, not from m_doctypePublic:
// that member is declared later and is not yet constructed at this point. A non-empty standalone
// asks for the XML header even when xmlDecl is false, because standalone can only be stated inside
// the declaration. m_version points at one of the static arrays, so nothing has to free it.
KestroXMLSerializerBase::KestroXMLSerializerBase(MemoryManager &manager, eXMLVersion version,
                                                 const KestroDOMString &encoding,
                                                 const KestroDOMString &doctypeSystem,
                                                 const KestroDOMString &doctypePublic, bool xmlDecl,
                                                 const KestroDOMString &standalone)
    : FormatterListener(OUTPUT_METHOD_XML), m_memoryManager(manager),
      m_spaceBeforeClose(startsWith(doctypePublic, s_xhtmlDocTypePublicPrefix)),
      m_doctypeSystem(doctypeSystem, manager), m_doctypePublic(doctypePublic, manager),
      m_version(version == XML_VERSION_1_1 ? s_1_1String : s_1_0String),
      m_standalone(standalone, manager), m_encoding(encoding, manager),
      m_shouldWriteXMLHeader(xmlDecl || !standalone.empty()), m_elementHasChildren(manager) {
  setXMLVersion(version);
}

KestroXMLSerializerBase::~KestroXMLSerializerBase() = default;

void KestroXMLSerializerBase::characters(const KestroDOMChar *const chars, const size_type length) {
  // An empty run returns before the flag is looked at: a marker, an empty run and then "<b>" still
  // sends "<b>" out raw.
  if (length == 0) {
    return;
  }
  if (m_nextIsRaw) {
    // Lowered before the call, so the marker is used up even if charactersRaw throws.
    m_nextIsRaw = false;
    charactersRaw(chars, length);
  } else {
    writeCharacters(chars, length);
  }
}

void KestroXMLSerializerBase::cdata(const KestroDOMChar *const chars, const size_type length) {
  if (length == 0) {
    return;
  }
  // Shares the flag with characters(): whichever non-empty text event comes first after a marker
  // uses it up, and in that case writeCDATA is not called.
  if (m_nextIsRaw) {
    m_nextIsRaw = false;
    charactersRaw(chars, length);
  } else {
    writeCDATA(chars, length);
  }
}

void KestroXMLSerializerBase::ignorableWhitespace(const KestroDOMChar *const chars,
                                                  const size_type length) {
  if (length != 0) {
    // Going through characters() makes whitespace count as a text event, so a line feed between a
    // marker and "<b>" takes the raw treatment and "<b>" is written as ordinary text.
    characters(chars, length);
  }
}

void KestroXMLSerializerBase::processingInstruction(const KestroDOMChar *const target,
                                                    const KestroDOMChar *const data) {
  // Only the marker the library's own tree builder made switches escaping off: the same
  // text from a parsed document is an ordinary processing instruction.
  if (isRawTextMarker(target, data)) {
    // Nothing is written for the marker itself. It is a flag, not a counter: two markers in a row
    // still make only one text event raw.
    m_nextIsRaw = true;
    return;
  }
  writeProcessingInstruction(target, data);
}

void KestroXMLSerializerBase::resetDocument() {}

void KestroXMLSerializerBase::setDocumentLocator(const tovra::Locator *const /* locator */) {}

namespace {

// Returned by value: in the calls below the result is a temporary that lives until the getMessage
// call it is passed to has finished.
KestroDOMString hexText(unsigned int value, MemoryManager &manager) {
  KestroDOMString text(manager);
  NumberToHexDOMString(static_cast<unsigned long long>(value), text);
  return text;
}

} // namespace

void KestroXMLSerializerBase::throwIllegalCharacter(unsigned int codePoint) const {
  KestroDOMString message(m_memoryManager);
  // The arguments follow the placeholders' order, with the code point as {0} and the version text
  // as {1}.
  KestroMessageLoader::getMessage(message, KestroMessages::IllegalXMLCharacter_2Param,
                                  hexText(codePoint, m_memoryManager),
                                  KestroDOMString(m_version, m_memoryManager));
  throw tovra::SAXException(message.c_str(), &m_memoryManager);
}

void KestroXMLSerializerBase::throwInvalidSurrogatePair(unsigned int high,
                                                        unsigned int next) const {
  KestroDOMString message(m_memoryManager);
  KestroMessageLoader::getMessage(message, KestroMessages::InvalidSurrogatePair_2Param,
                                  hexText(high, m_memoryManager), hexText(next, m_memoryManager));
  throw tovra::SAXException(message.c_str(), &m_memoryManager);
}

void KestroXMLSerializerBase::throwInvalidScalar(unsigned int value) const {
  KestroDOMString message(m_memoryManager);
  KestroMessageLoader::getMessage(message, KestroMessages::InvalidScalarValue_1Param,
                                  hexText(value, m_memoryManager));
  throw tovra::SAXException(message.c_str(), &m_memoryManager);
}

} // namespace kestro
