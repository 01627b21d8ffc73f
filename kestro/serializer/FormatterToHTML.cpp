#include "kestro/serializer/FormatterToHTML.hpp"

#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/foundation/KestroUTF16.hpp"
#include "kestro/foundation/KestroUTF8.hpp"
#include "kestro/serializer/Writer.hpp"
#include "kestro/xpath/PrefixResolver.hpp"
#include "tovra/sax/AttributeList.hpp"

#include <algorithm>

namespace kestro {

namespace {

template <std::size_t N> constexpr FormatterToHTML::size_type lengthOf(const KestroDOMChar (&)[N]) {
  return N - 1;
}

using Props = KestroHTMLElementsProperties;

} // namespace

// The character entity references of HTML 4.01 above 0x9F, by code, except those of the
// Greek letters and the few symbols that older browsers did not know.
// clang-format off
const FormatterToHTML::Entity FormatterToHTML::s_entities[] = {
    {160, 4, u"nbsp"},
    {161, 5, u"iexcl"},
    {162, 4, u"cent"},
    {163, 5, u"pound"},
    {164, 6, u"curren"},
    {165, 3, u"yen"},
    {166, 6, u"brvbar"},
    {167, 4, u"sect"},
    {168, 3, u"uml"},
    {169, 4, u"copy"},
    {170, 4, u"ordf"},
    {171, 5, u"laquo"},
    {172, 3, u"not"},
    {173, 3, u"shy"},
    {174, 3, u"reg"},
    {175, 4, u"macr"},
    {176, 3, u"deg"},
    {177, 6, u"plusmn"},
    {178, 4, u"sup2"},
    {179, 4, u"sup3"},
    {180, 5, u"acute"},
    {181, 5, u"micro"},
    {182, 4, u"para"},
    {183, 6, u"middot"},
    {184, 5, u"cedil"},
    {185, 4, u"sup1"},
    {186, 4, u"ordm"},
    {187, 5, u"raquo"},
    {188, 6, u"frac14"},
    {189, 6, u"frac12"},
    {190, 6, u"frac34"},
    {191, 6, u"iquest"},
    {192, 6, u"Agrave"},
    {193, 6, u"Aacute"},
    {194, 5, u"Acirc"},
    {195, 6, u"Atilde"},
    {196, 4, u"Auml"},
    {197, 5, u"Aring"},
    {198, 5, u"AElig"},
    {199, 6, u"Ccedil"},
    {200, 6, u"Egrave"},
    {201, 6, u"Eacute"},
    {202, 5, u"Ecirc"},
    {203, 4, u"Euml"},
    {204, 6, u"Igrave"},
    {205, 6, u"Iacute"},
    {206, 5, u"Icirc"},
    {207, 4, u"Iuml"},
    {208, 3, u"ETH"},
    {209, 6, u"Ntilde"},
    {210, 6, u"Ograve"},
    {211, 6, u"Oacute"},
    {212, 5, u"Ocirc"},
    {213, 6, u"Otilde"},
    {214, 4, u"Ouml"},
    {215, 5, u"times"},
    {216, 6, u"Oslash"},
    {217, 6, u"Ugrave"},
    {218, 6, u"Uacute"},
    {219, 5, u"Ucirc"},
    {220, 4, u"Uuml"},
    {221, 6, u"Yacute"},
    {222, 5, u"THORN"},
    {223, 5, u"szlig"},
    {224, 6, u"agrave"},
    {225, 6, u"aacute"},
    {226, 5, u"acirc"},
    {227, 6, u"atilde"},
    {228, 4, u"auml"},
    {229, 5, u"aring"},
    {230, 5, u"aelig"},
    {231, 6, u"ccedil"},
    {232, 6, u"egrave"},
    {233, 6, u"eacute"},
    {234, 5, u"ecirc"},
    {235, 4, u"euml"},
    {236, 6, u"igrave"},
    {237, 6, u"iacute"},
    {238, 5, u"icirc"},
    {239, 4, u"iuml"},
    {240, 3, u"eth"},
    {241, 6, u"ntilde"},
    {242, 6, u"ograve"},
    {243, 6, u"oacute"},
    {244, 5, u"ocirc"},
    {245, 6, u"otilde"},
    {246, 4, u"ouml"},
    {247, 6, u"divide"},
    {248, 6, u"oslash"},
    {249, 6, u"ugrave"},
    {250, 6, u"uacute"},
    {251, 5, u"ucirc"},
    {252, 4, u"uuml"},
    {253, 6, u"yacute"},
    {254, 5, u"thorn"},
    {255, 4, u"yuml"},
    {338, 5, u"OElig"},
    {339, 5, u"oelig"},
    {352, 6, u"Scaron"},
    {353, 6, u"scaron"},
    {376, 4, u"Yuml"},
    {710, 4, u"circ"},
    {732, 5, u"tilde"},
    {8194, 4, u"ensp"},
    {8195, 4, u"emsp"},
    {8201, 6, u"thinsp"},
    {8204, 4, u"zwnj"},
    {8205, 3, u"zwj"},
    {8206, 3, u"lrm"},
    {8207, 3, u"rlm"},
    {8211, 5, u"ndash"},
    {8212, 5, u"mdash"},
    {8216, 5, u"lsquo"},
    {8217, 5, u"rsquo"},
    {8218, 5, u"sbquo"},
    {8220, 5, u"ldquo"},
    {8221, 5, u"rdquo"},
    {8222, 5, u"bdquo"},
    {8224, 6, u"dagger"},
    {8225, 6, u"Dagger"},
    {8226, 4, u"bull"},
    {8230, 6, u"hellip"},
    {8240, 6, u"permil"},
    {8242, 5, u"prime"},
    {8243, 5, u"Prime"},
    {8249, 6, u"lsaquo"},
    {8250, 6, u"rsaquo"},
    {8254, 5, u"oline"},
    {8260, 5, u"frasl"},
    {8364, 4, u"euro"},
    {8465, 5, u"image"},
    {8472, 6, u"weierp"},
    {8476, 4, u"real"},
    {8482, 5, u"trade"},
    {8501, 7, u"alefsym"},
    {8592, 4, u"larr"},
    {8593, 4, u"uarr"},
    {8594, 4, u"rarr"},
    {8595, 4, u"darr"},
    {8596, 4, u"harr"},
    {8629, 5, u"crarr"},
    {8656, 4, u"lArr"},
    {8657, 4, u"uArr"},
    {8658, 4, u"rArr"},
    {8659, 4, u"dArr"},
    {8660, 4, u"hArr"},
    {8704, 6, u"forall"},
    {8706, 4, u"part"},
    {8707, 5, u"exist"},
    {8709, 5, u"empty"},
    {8711, 5, u"nabla"},
    {8712, 4, u"isin"},
    {8713, 5, u"notin"},
    {8715, 2, u"ni"},
    {8719, 4, u"prod"},
    {8721, 3, u"sum"},
    {8722, 5, u"minus"},
    {8727, 6, u"lowast"},
    {8730, 5, u"radic"},
    {8733, 4, u"prop"},
    {8734, 5, u"infin"},
    {8736, 3, u"ang"},
    {8743, 3, u"and"},
    {8744, 2, u"or"},
    {8745, 3, u"cap"},
    {8746, 3, u"cup"},
    {8747, 3, u"int"},
    {8756, 6, u"there4"},
    {8764, 3, u"sim"},
    {8773, 4, u"cong"},
    {8776, 5, u"asymp"},
    {8800, 2, u"ne"},
    {8801, 5, u"equiv"},
    {8804, 2, u"le"},
    {8805, 2, u"ge"},
    {8834, 3, u"sub"},
    {8835, 3, u"sup"},
    {8836, 4, u"nsub"},
    {8838, 4, u"sube"},
    {8839, 4, u"supe"},
    {8853, 5, u"oplus"},
    {8855, 6, u"otimes"},
    {8869, 4, u"perp"},
    {8901, 4, u"sdot"},
    {8968, 5, u"lceil"},
    {8969, 5, u"rceil"},
    {8970, 6, u"lfloor"},
    {8971, 6, u"rfloor"},
    {9001, 4, u"lang"},
    {9002, 4, u"rang"},
    {9674, 3, u"loz"},
    {9824, 6, u"spades"},
    {9827, 5, u"clubs"},
    {9829, 6, u"hearts"},
    {9830, 5, u"diams"},
};
// clang-format on

const FormatterToHTML::size_type FormatterToHTML::s_entityCount =
    sizeof(s_entities) / sizeof(s_entities[0]);
const FormatterToHTML::Entity *const FormatterToHTML::s_lastEntity =
    s_entities + (sizeof(s_entities) / sizeof(s_entities[0])) - 1;

const KestroDOMChar FormatterToHTML::s_doctypeHeaderStartString[] = u"<!DOCTYPE HTML";
const FormatterToHTML::size_type FormatterToHTML::s_doctypeHeaderStartStringLength =
    lengthOf(s_doctypeHeaderStartString);
const KestroDOMChar FormatterToHTML::s_doctypeHeaderPublicString[] = u" PUBLIC \"";
const FormatterToHTML::size_type FormatterToHTML::s_doctypeHeaderPublicStringLength =
    lengthOf(s_doctypeHeaderPublicString);
const KestroDOMChar FormatterToHTML::s_doctypeHeaderSystemString[] = u" SYSTEM";
const FormatterToHTML::size_type FormatterToHTML::s_doctypeHeaderSystemStringLength =
    lengthOf(s_doctypeHeaderSystemString);
const KestroDOMChar FormatterToHTML::s_metaString[] =
    u"<META http-equiv=\"Content-Type\" content=\"text/html; charset=";
const FormatterToHTML::size_type FormatterToHTML::s_metaStringLength = lengthOf(s_metaString);
const KestroDOMString FormatterToHTML::s_emptyString;

FormatterToHTML::FormatterToHTML(Writer &writer, const KestroDOMString &encoding,
                                 const KestroDOMString &mediaType,
                                 const KestroDOMString &doctypeSystem,
                                 const KestroDOMString &doctypePublic, bool doIndent, int indent,
                                 bool escapeURLs, bool omitMetaTag, MemoryManager &manager)
    : FormatterToXML(writer, s_emptyString, doIndent, indent, encoding, mediaType, doctypeSystem,
                     doctypePublic, false, s_emptyString, OUTPUT_METHOD_HTML, true, manager),
      m_isRawStack(manager), m_inScriptElemStack(manager), m_escapeURLs(escapeURLs),
      m_hasNamespaceStack(manager), m_omitMetaTag(omitMetaTag), m_elementPropertiesStack(manager) {
  initCharsMapHTML();
  // HTML has no XML declaration, whatever the encoding.
  m_shouldWriteXMLHeader = false;
}

FormatterToHTML *FormatterToHTML::create(MemoryManager &manager, Writer &writer,
                                         const KestroDOMString &encoding,
                                         const KestroDOMString &mediaType,
                                         const KestroDOMString &doctypeSystem,
                                         const KestroDOMString &doctypePublic, bool doIndent,
                                         int indent, bool escapeURLs, bool omitMetaTag) {
  return new (&manager) FormatterToHTML(writer, encoding, mediaType, doctypeSystem, doctypePublic,
                                        doIndent, indent, escapeURLs, omitMetaTag, manager);
}

FormatterToHTML::~FormatterToHTML() = default;

void FormatterToHTML::initCharsMapHTML() {
  for (KestroDOMChar &entry : m_charsMap) {
    entry = 0;
  }
  m_attrCharsMap[0] = 0;
  m_attrCharsMap[u'\t'] = 0;
  m_attrCharsMap[u'<'] = 0;
  m_attrCharsMap[u'>'] = 0;
  for (unsigned int i = 0xA0; i <= 0xFF; ++i) {
    m_attrCharsMap[i] = s_specialChar;
    m_charsMap[i] = s_specialChar;
  }
  for (const KestroDOMChar *p = u"\n\r<>&"; *p != 0; ++p) {
    m_charsMap[*p] = s_specialChar;
  }
  if (m_maxCharacter < 0xFF) {
    for (unsigned int i = m_maxCharacter + 1u; i <= 0xFF; ++i) {
      m_charsMap[i] = s_specialChar;
    }
  }
}

const FormatterToHTML::Entity *FormatterToHTML::findEntity(KestroDOMChar ch) noexcept {
  // Most text above 0xFF (CJK, for one) lies beyond the last named character.
  if (ch < s_entities[0].m_char || ch > s_lastEntity->m_char) {
    return nullptr;
  }
  const Entity *const end = s_lastEntity + 1;
  const Entity *found = std::lower_bound(
      s_entities, end, ch, [](const Entity &entity, KestroDOMChar c) { return entity.m_char < c; });
  return found != end && found->m_char == ch ? found : nullptr;
}

bool FormatterToHTML::accumDefaultEntity(KestroDOMChar ch, bool escLF) {
  if (FormatterToXML::accumDefaultEntity(ch, escLF)) {
    return true;
  }
  const Entity *entity = findEntity(ch);
  if (entity == nullptr) {
    return false;
  }
  accumMarkup(u'&');
  accumMarkup(entity->m_string, entity->m_length);
  accumMarkup(u';');
  return true;
}

// --- document and elements --------------------------------------------------------------

void FormatterToHTML::writeDoctype() {
  accumMarkup(s_doctypeHeaderStartString, s_doctypeHeaderStartStringLength);
  if (!m_doctypePublic.empty()) {
    accumMarkup(s_doctypeHeaderPublicString, s_doctypeHeaderPublicStringLength);
    accumName(m_doctypePublic);
    accumMarkup(u'"');
  }
  if (!m_doctypeSystem.empty()) {
    if (m_doctypePublic.empty()) {
      accumMarkup(s_doctypeHeaderSystemString, s_doctypeHeaderSystemStringLength);
    }
    accumMarkup(u" \"", 2);
    accumName(m_doctypeSystem);
    accumMarkup(u'"');
  }
  accumMarkup(u'>');
  outputLineSep();
}

void FormatterToHTML::startDocument() {
  m_stringBuffer.clear();
  m_elementLevel = 0;
  m_isFirstElement = true;
  m_startNewLine = false;
  m_shouldWriteXMLHeader = false;
  m_isScriptOrStyleElem = false;
  m_lastWasInline = false;
  m_ispreserve = false;
  m_isprevtext = false;
  m_nextIsRaw = false;
  m_currentIndent = 0;
  m_elemStack.clear();
  m_preserves.clear();
  m_isRawStack.clear();
  m_hasNamespaceStack.clear();
  m_elementPropertiesStack.clear();
  m_inScriptElemStack.clear();
  m_inScriptElemStack.push_back(false);
  if (!m_doctypePublic.empty() || !m_doctypeSystem.empty()) {
    writeDoctype();
  }
  m_needToOutputDocTypeDecl = false;
}

void FormatterToHTML::endDocument() {
  if (!m_inScriptElemStack.empty()) {
    m_inScriptElemStack.pop_back();
  }
  if (m_doIndent && !m_isprevtext) {
    outputLineSep();
  }
  flushChars();
  flushWriter();
}

void FormatterToHTML::writeMetaTag() {
  if (m_doIndent) {
    m_startNewLine = true;
    indent(m_currentIndent);
  }
  accumMarkup(s_metaString, s_metaStringLength);
  accumName(getEncoding());
  accumMarkup(u"\">", 2);
}

void FormatterToHTML::startElement(const KestroDOMChar *const name, AttributeListType &attrs) {
  if (const PrefixResolver *resolver = getPrefixResolver()) {
    const size_type colon = indexOf(name, u':');
    const size_type nameLength = kestro::length(name);
    KestroDOMString prefix(getMemoryManager());
    if (colon < nameLength) {
      prefix.assign(name, colon);
    }
    const KestroDOMString *uri = resolver->getNamespaceForPrefix(prefix);
    const bool hasNamespace = uri != nullptr && !uri->empty();
    m_hasNamespaceStack.push_back(hasNamespace);
    if (hasNamespace) {
      FormatterToXML::startElement(name, attrs);
      return;
    }
  }

  writeParentTagEnd();
  const ElementProperties properties = KestroHTMLElementsProperties::find(name);
  m_elementPropertiesStack.push_back(properties);

  if (properties.is(Props::eSCRIPTELEM)) {
    m_isScriptOrStyleElem = true;
    m_inScriptElemStack.push_back(true);
  } else {
    if (properties.is(Props::eSTYLEELEM)) {
      m_isScriptOrStyleElem = true;
    }
    m_inScriptElemStack.push_back(inScript());
  }

  ++m_elementLevel;
  const bool isBlock = properties.is(Props::eBLOCK);
  if (m_ispreserve) {
    m_ispreserve = false;
  } else if (m_doIndent && m_elementLevel > 0 && !m_isFirstElement &&
             (!m_lastWasInline || isBlock)) {
    m_startNewLine = true;
    indent(m_currentIndent);
  }
  m_lastWasInline = !isBlock;
  m_isRawStack.push_back(properties.is(Props::eRAW));

  accumMarkup(u'<');
  accumName(name);
  const size_type count = attrs.getLength();
  for (size_type i = 0; i < count; ++i) {
    processAttribute(attrs.getName(i), attrs.getValue(i), properties);
  }

  openElementForChildren();
  m_currentIndent += m_indent;
  m_isprevtext = false;

  if (properties.is(Props::eHEADELEM)) {
    writeParentTagEnd();
    if (!m_omitMetaTag) {
      writeMetaTag();
    }
  }
  m_isFirstElement = false;
  // Whatever is indented next (a comment, an instruction, a child) starts its own line.
  if (m_doIndent) {
    m_startNewLine = true;
  }
}

void FormatterToHTML::endElement(const KestroDOMChar *const name) {
  if (getPrefixResolver() != nullptr) {
    bool hadNamespace = false;
    if (!m_hasNamespaceStack.empty()) {
      hadNamespace = m_hasNamespaceStack.back();
      m_hasNamespaceStack.pop_back();
    }
    if (hadNamespace) {
      FormatterToXML::endElement(name);
      return;
    }
  }

  m_currentIndent -= m_indent;
  const bool hasChildren = popElementHadChildren();
  if (!m_isRawStack.empty()) {
    m_isRawStack.pop_back();
  }
  if (m_inScriptElemStack.size() > 1) {
    m_inScriptElemStack.pop_back();
  }
  ElementProperties properties = KestroHTMLElementsProperties::find(name);
  if (!m_elementPropertiesStack.empty()) {
    properties = m_elementPropertiesStack.back();
    m_elementPropertiesStack.pop_back();
  }

  const bool isBlock = properties.is(Props::eBLOCK);
  bool indentEndTag = false;
  if (m_ispreserve) {
    m_ispreserve = false;
  } else if (m_doIndent && (!m_lastWasInline || isBlock)) {
    m_startNewLine = true;
    indentEndTag = true;
  }
  m_lastWasInline = !isBlock;

  const bool isEmpty = properties.is(Props::eEMPTY);
  if (hasChildren) {
    if (indentEndTag) {
      indent(m_currentIndent);
    }
    if (!isEmpty) {
      accumMarkup(u"</", 2);
      accumName(name);
      accumMarkup(u'>');
    }
  } else if (isEmpty) {
    accumMarkup(u'>');
  } else {
    accumMarkup(u"></", 3);
    accumName(name);
    accumMarkup(u'>');
  }

  if (properties.is(Props::eWHITESPACESENSITIVE)) {
    m_ispreserve = true;
  }
  if (hasChildren && !m_preserves.empty()) {
    m_preserves.pop_back();
  }
  --m_elementLevel;
  m_isprevtext = false;
}

void FormatterToHTML::processAttribute(const KestroDOMChar *name, const KestroDOMChar *value,
                                       const ElementProperties &elementProperties) {
  accumMarkup(u' ');
  const size_type valueLength = kestro::length(value);
  if (elementProperties.isAttribute(name, Props::eATTR_EMPTY) &&
      (valueLength == 0 ||
       (valueLength == kestro::length(name) && equalsIgnoreCaseASCII(value, name, valueLength)))) {
    accumName(name);
    return;
  }
  accumName(name);
  accumMarkup(u"=\"", 2);
  if (elementProperties.isAttribute(name, Props::eATTR_URL)) {
    writeAttrURI(value);
  } else {
    writeAttrString(value, valueLength);
  }
  accumMarkup(u'"');
}

// --- attribute values -------------------------------------------------------------------

void FormatterToHTML::writePercentEscaped(unsigned long codePoint) {
  unsigned char bytes[KestroUTF8::s_maxSequenceLength];
  const int count = static_cast<int>(KestroUTF8::encode(static_cast<char32_t>(codePoint), bytes));
  static const KestroDOMChar digits[] = u"0123456789ABCDEF";
  for (int i = 0; i < count; ++i) {
    accumMarkup(u'%');
    accumMarkup(digits[bytes[i] >> 4]);
    accumMarkup(digits[bytes[i] & 0x0F]);
  }
}

void FormatterToHTML::writeAttrURI(const KestroDOMChar *value) {
  const size_type length = kestro::length(value);
  for (size_type i = 0; i < length; ++i) {
    const KestroDOMChar ch = value[i];
    if (ch >= 0x21 && ch <= 0x7E) {
      if (ch == u'"') {
        if (m_escapeURLs) {
          accumMarkup(u"%22", 3);
        } else {
          accumMarkup(u"&quot;", 6);
        }
      } else if (ch == u'&') {
        accumMarkup(u"&amp;", 5);
      } else {
        accumMarkup(ch);
      }
    } else if (m_escapeURLs) {
      if (ch == u' ') {
        accumMarkup(ch);
      } else if (KestroUTF16::isSurrogate(ch)) {
        // A broken pair has no UTF-8 form: refuse it rather than write bytes no reader
        // could decode.
        if (!KestroUTF16::isHighSurrogate(ch)) {
          throwInvalidScalarValue(ch);
        }
        if (i + 1 >= length) {
          throwInvalidHighSurrogate(ch);
        }
        if (!KestroUTF16::isLowSurrogate(value[i + 1])) {
          throwInvalidSurrogatePair(ch, value[i + 1]);
        }
        writePercentEscaped(KestroUTF16::joinSurrogates(ch, value[i + 1]));
        ++i;
      } else {
        writePercentEscaped(ch);
      }
    } else if (KestroUTF16::isSurrogate(ch)) {
      i = writeSurrogatePair(value, i, length, true);
    } else if (!isRepresentableUnit(ch)) {
      writeNumberedEntityReference(ch);
    } else {
      accumMarkup(ch);
    }
  }
}

void FormatterToHTML::writeAttrString(const KestroDOMChar *value, size_type length) {
  size_type runStart = 0;
  for (size_type i = 0; i < length; ++i) {
    const KestroDOMChar ch = value[i];
    bool special = ch > 0xFF || m_attrCharsMap[ch] == s_specialChar || !isRepresentableUnit(ch);
    // "&{" starts a script entity in HTML 4 and must reach the browser as it is.
    if (ch == u'&' && i + 1 < length && value[i + 1] == u'{') {
      special = false;
    }
    if (!special) {
      continue;
    }
    accumContent(value, runStart, i - runStart);
    if (!accumDefaultEntity(ch, true)) {
      if (KestroUTF16::isSurrogate(ch)) {
        i = writeSurrogatePair(value, i, length, false);
      } else {
        writeNumberedEntityReference(ch);
      }
    }
    runStart = i + 1;
  }
  accumContent(value, runStart, length - runStart);
}

// --- text -------------------------------------------------------------------------------

void FormatterToHTML::writeCharacters(const KestroDOMChar *chars, size_type length) {
  size_type runStart = 0;
  for (size_type i = 0; i < length; ++i) {
    const KestroDOMChar ch = chars[i];
    if (ch < 0x100 && m_charsMap[ch] != s_specialChar && isRepresentableUnit(ch)) {
      continue;
    }
    accumContent(chars, runStart, i - runStart);
    if (ch == u'\n') {
      outputLineSep();
    } else if (accumDefaultEntity(ch, true)) {
      // written by name
    } else if (KestroUTF16::isSurrogate(ch)) {
      i = writeSurrogatePair(chars, i, length, false);
    } else if (ch >= 0x7F && isRepresentableUnit(ch)) {
      accumMarkup(ch);
    } else {
      writeNumberedEntityReference(ch);
    }
    runStart = i + 1;
  }
  accumContent(chars, runStart, length - runStart);
}

void FormatterToHTML::characters(const KestroDOMChar *const chars, const size_type length) {
  if (length != 0) {
    if (m_nextIsRaw) {
      m_nextIsRaw = false;
      charactersRaw(chars, length);
    } else if (inScript()) {
      writeRawElementText(chars, length, false);
    } else if (inRawContent()) {
      writeRawElementText(chars, length, true);
    } else {
      writeParentTagEnd();
      m_ispreserve = true;
      writeCharacters(chars, length);
    }
  }
  m_isprevtext = true;
}

void FormatterToHTML::cdata(const KestroDOMChar *const chars, const size_type length) {
  if (m_nextIsRaw) {
    m_nextIsRaw = false;
    charactersRaw(chars, length);
    return;
  }
  if (inScript() || inRawContent()) {
    // No section markers inside SCRIPT or STYLE: the text is written as the element's own
    // text would be.
    writeRawElementText(chars, length, !inScript());
    return;
  }
  if (m_stripCData) {
    writeParentTagEnd();
    m_ispreserve = true;
    accumContent(chars, 0, length);
    return;
  }
  FormatterToXML::cdata(chars, length);
}

void FormatterToHTML::writeRawElementText(const KestroDOMChar *chars, size_type length,
                                          bool translateLineEnds) {
  writeParentTagEnd();
  m_ispreserve = true;
  // Browsers do not read references inside SCRIPT and STYLE, so a character the encoding
  // lacks cannot be written there at all: accumName refuses it.
  if (!translateLineEnds) {
    accumName(chars, 0, length);
    return;
  }
  size_type runStart = 0;
  for (size_type i = 0; i < length; ++i) {
    if (chars[i] == u'\n' || (chars[i] == u'\r' && i + 1 < length && chars[i + 1] == u'\n')) {
      accumName(chars, runStart, i - runStart);
      outputLineSep();
      if (chars[i] == u'\r') {
        ++i;
      }
      runStart = i + 1;
    }
  }
  accumName(chars, runStart, length - runStart);
}

void FormatterToHTML::processingInstruction(const KestroDOMChar *const target,
                                            const KestroDOMChar *const data) {
  if (isRawTextMarker(target, data)) {
    m_nextIsRaw = true;
    return;
  }
  writeProcessingInstructionStart(target, data);
  // HTML closes an instruction with '>' alone.
  accumMarkup(u'>');
  if (m_elementLevel == 0) {
    outputLineSep();
  }
  m_startNewLine = true;
}

void FormatterToHTML::accumCommentData(const KestroDOMChar *data) { accumName(data); }

void FormatterToHTML::entityReference(const KestroDOMChar *const name) {
  writeParentTagEnd();
  accumMarkup(u'&');
  accumName(name);
  accumMarkup(u';');
}

} // namespace kestro
