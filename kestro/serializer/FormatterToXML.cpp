/*
 * Turns a stream of document events into XML text for a borrowed writer. Event methods decide on
 * structure and indentation, then pass names through accumName, text and attribute values through
 * writeCharacters, and CDATA through writeNormalizedChars; these all end in put, which goes to a
 * fixed buffer or straight to the writer. The constructor settles the encoding first, because the
 * character maps and the function pointers depend on it. A start tag stays open until content or
 * the end event arrives, and m_elemStack and m_preserves track that state together. startDocument
 * resets the structural state, and endDocument empties the buffer and then flushes the writer.
 */
#include "kestro/serializer/FormatterToXML.hpp"

#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/foundation/DoubleSupport.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/foundation/KestroUTF16.hpp"
#include "kestro/serializer/KestroOutputStream.hpp"
#include "kestro/serializer/KestroTranscodingServices.hpp"
#include "kestro/serializer/Writer.hpp"
#include "tovra/sax/AttributeList.hpp"
#include "tovra/sax/SAXException.hpp"

namespace kestro {

namespace {

// Subtracts the terminating NUL, so u"]]>" (an array of four units) gives 3. It takes the array by
// reference, so a plain pointer does not compile here instead of giving a wrong length.
template <std::size_t N> constexpr FormatterToXML::size_type lengthOf(const KestroDOMChar (&)[N]) {
  return N - 1;
}

// Newline used when the writer has no stream; otherwise the constructor takes the stream's own
// string.
const KestroDOMChar s_crlf[] = u"\r\n";
const KestroDOMChar s_cdataOpen[] = u"<![CDATA[";
// Replaces a "]]>" found in CDATA text: "]]" stays in the current section, "]]>" closes it, and a
// new section begins with ">".
const KestroDOMChar s_cdataSplit[] = u"]]]]><![CDATA[>";

KestroDOMString hex(unsigned long value, MemoryManager &manager) {
  KestroDOMString text(manager);
  NumberToHexDOMString(static_cast<unsigned long long>(value), text);
  return text;
}

// Tab (0x09), line feed (0x0A) and carriage return (0x0D) are left out because XML 1.0 allows
// them. NUL is left out too, as writeEscaped refuses it before asking here.
bool isXML10RestrictedControl(KestroDOMChar ch) noexcept {
  return (ch >= 0x01 && ch <= 0x08) || ch == 0x0B || ch == 0x0C || (ch >= 0x0E && ch <= 0x1F);
}

} // namespace

// The declaration is assembled from pieces that share their quotes: each following piece begins
// with the quote that closes the value before it. writeXMLHeader must therefore put them in order
// and finish with s_xmlHeaderEndString.
const KestroDOMChar FormatterToXML::s_xmlHeaderStartString[] = u"<?xml version=\"";
const FormatterToXML::size_type FormatterToXML::s_xmlHeaderStartStringLength =
    lengthOf(s_xmlHeaderStartString);
const KestroDOMChar FormatterToXML::s_xmlHeaderEncodingString[] = u"\" encoding=\"";
const FormatterToXML::size_type FormatterToXML::s_xmlHeaderEncodingStringLength =
    lengthOf(s_xmlHeaderEncodingString);
const KestroDOMChar FormatterToXML::s_xmlHeaderStandaloneString[] = u"\" standalone=\"";
const FormatterToXML::size_type FormatterToXML::s_xmlHeaderStandaloneStringLength =
    lengthOf(s_xmlHeaderStandaloneString);
const KestroDOMChar FormatterToXML::s_xmlHeaderEndString[] = u"\"?>";
const FormatterToXML::size_type FormatterToXML::s_xmlHeaderEndStringLength =
    lengthOf(s_xmlHeaderEndString);
const KestroDOMChar FormatterToXML::s_defaultVersionString[] = u"1.0";
const FormatterToXML::size_type FormatterToXML::s_defaultVersionStringLength =
    lengthOf(s_defaultVersionString);
const KestroDOMChar FormatterToXML::s_doctypeHeaderStartString[] = u"<!DOCTYPE ";
const FormatterToXML::size_type FormatterToXML::s_doctypeHeaderStartStringLength =
    lengthOf(s_doctypeHeaderStartString);
const KestroDOMChar FormatterToXML::s_doctypeHeaderPublicString[] = u" PUBLIC \"";
const FormatterToXML::size_type FormatterToXML::s_doctypeHeaderPublicStringLength =
    lengthOf(s_doctypeHeaderPublicString);
const KestroDOMChar FormatterToXML::s_doctypeHeaderSystemString[] = u" SYSTEM \"";
const FormatterToXML::size_type FormatterToXML::s_doctypeHeaderSystemStringLength =
    lengthOf(s_doctypeHeaderSystemString);
const KestroDOMChar FormatterToXML::s_dtdCDATACloseString[] = u"]]>";
const FormatterToXML::size_type FormatterToXML::s_dtdCDATACloseStringLength =
    lengthOf(s_dtdCDATACloseString);
// Only a prefix, matched with startsWith, so "-//W3C//DTD XHTML 1.0 Strict//EN" qualifies and
// empty elements then end in " />" instead of "/>".
const KestroDOMChar FormatterToXML::s_xhtmlDocTypeString[] = u"-//W3C//DTD XHTML";
const FormatterToXML::size_type FormatterToXML::s_xhtmlDocTypeStringLength =
    lengthOf(s_xhtmlDocTypeString);

// The six units that need attention in attribute values.
static const KestroDOMChar s_attributeSpecialChars[] = u"<>&\"\r\n";

FormatterToXML::FormatterToXML(Writer &writer, const KestroDOMString &version, bool doIndent,
                               int indent, const KestroDOMString &encoding,
                               const KestroDOMString &mediaType,
                               const KestroDOMString &doctypeSystem,
                               const KestroDOMString &doctypePublic, bool xmlDecl,
                               const KestroDOMString &standalone, eFormat format, bool fBufferData,
                               MemoryManager &manager)
    : FormatterListener(format), m_memoryManager(manager), m_writer(&writer),
      m_stream(writer.getStream()), m_shouldWriteXMLHeader(xmlDecl), m_doIndent(doIndent),
      m_doctypeSystem(doctypeSystem, manager), m_doctypePublic(doctypePublic, manager),
      m_encoding(manager), m_indent(indent), m_preserves(manager), m_stringBuffer(manager),
      m_bufferData(fBufferData), m_version(version, manager), m_standalone(standalone, manager),
      m_mediaType(mediaType, manager), m_attrSpecialChars(s_attributeSpecialChars),
      m_charBuf(manager), m_elemStack(manager), m_newlineString(s_crlf),
      m_newlineStringLength(lengthOf(s_crlf)) {
  if (encoding.empty()) {
    m_encoding = KestroTranscodingServices::s_utf8String;
  } else {
    m_encoding = encoding;
  }
  if (startsWith(m_doctypePublic, s_xhtmlDocTypeString)) {
    m_spaceBeforeClose = true;
  }
  // The stream has to accept the encoding before anything is derived from it. On refusal
  // m_encoding itself is replaced, so the declaration, the maximum character and the maps all
  // describe what is really written. A failure of the second call is not caught and leaves the
  // constructor.
  if (m_stream != nullptr) {
    try {
      m_stream->setOutputEncoding(m_encoding);
    } catch (const KestroOutputStream::UnsupportedEncodingException &) {
      m_encoding = KestroTranscodingServices::s_utf8String;
      m_stream->setOutputEncoding(m_encoding);
    }
    m_newlineString = m_stream->getNewlineString();
    m_newlineStringLength = kestro::length(m_newlineString);
  }
  // Read after the fallback above, so that it belongs to the encoding finally in use; initCharsMap
  // and isRepresentable both rely on it.
  m_maxCharacter = KestroTranscodingServices::getMaximumCharacterValue(m_encoding);

  const bool isUTF8or16 = KestroTranscodingServices::encodingIsUTF8(m_encoding) ||
                          KestroTranscodingServices::encodingIsUTF16(m_encoding);
  // Overrides a false xmlDecl: a reader needs the declaration to learn of an encoding other than
  // UTF-8 or UTF-16, and a standalone value has nowhere else to go. setShouldWriteXMLHeader can
  // still change the flag before startDocument.
  if (!isUTF8or16 || !m_standalone.empty()) {
    m_shouldWriteXMLHeader = true;
  }
  // A standalone value makes this false even for UTF-8 and UTF-16, which selects the checking
  // accum functions below; UTF-32 counts as UTF either way.
  m_encodingIsUTF = (isUTF8or16 && m_standalone.empty()) ||
                    KestroTranscodingServices::encodingIsUTF32(m_encoding);

  // The version is compared as a number, not as text; an empty version means 1.0. The flag later
  // decides whether control characters become references or errors.
  m_isXML1_1 = !m_version.empty() && DoubleSupport::toDouble(m_version, manager) == 1.1;
  if (m_isXML1_1) {
    setXMLVersion(XML_VERSION_1_1);
  }

  // The choice is made once here, so no call has to test the encoding again. With a UTF encoding
  // names and content are copied as they are; otherwise names throw for a character the encoding
  // lacks, while content gets a reference.
  if (m_encodingIsUTF) {
    m_accumNameCharFunction = &FormatterToXML::accumCharUTF;
    m_accumNameArrayFunction = &FormatterToXML::accumArrayUTF;
    m_accumContentCharFunction = &FormatterToXML::accumCharUTF;
    m_accumContentArrayFunction = &FormatterToXML::accumArrayUTF;
  } else {
    m_accumNameCharFunction = &FormatterToXML::accumNameChar;
    m_accumNameArrayFunction = &FormatterToXML::accumNameArray;
    m_accumContentCharFunction = &FormatterToXML::accumContentChar;
    m_accumContentArrayFunction = &FormatterToXML::accumContentArray;
  }
  if (m_bufferData) {
    // Sized once to full capacity, because the buffered functions store by index and never grow
    // it.
    m_charBuf.resize(s_maxBufferSize);
    m_putCharFunction = &FormatterToXML::putCharBuffered;
    m_putArrayFunction = &FormatterToXML::putArrayBuffered;
  } else {
    m_putCharFunction = &FormatterToXML::putCharDirect;
    m_putArrayFunction = &FormatterToXML::putArrayDirect;
  }
  // Has to follow the setting of m_maxCharacter, which bounds the last loop of the map building.
  initCharsMap();
}

FormatterToXML *
FormatterToXML::create(MemoryManager &manager, Writer &writer, const KestroDOMString &version,
                       bool doIndent, int indent, const KestroDOMString &encoding,
                       const KestroDOMString &mediaType, const KestroDOMString &doctypeSystem,
                       const KestroDOMString &doctypePublic, bool xmlDecl,
                       const KestroDOMString &standalone, eFormat format, bool fBufferData) {
  return new (&manager)
      FormatterToXML(writer, version, doIndent, indent, encoding, mediaType, doctypeSystem,
                     doctypePublic, xmlDecl, standalone, format, fBufferData, manager);
}

FormatterToXML::~FormatterToXML() = default;

// The two maps cover units below 0x100 and mark those that writeCharacters may not copy in a run.
// They differ on purpose: tab and the double quote are marked for attributes but stay plain in
// text.
void FormatterToXML::initCharsMap() {
  for (KestroDOMChar &entry : m_attrCharsMap) {
    entry = 0;
  }
  for (KestroDOMChar &entry : m_charsMap) {
    entry = 0;
  }
  // NUL can never be written in XML: marking it sends it to the escaping, which refuses it.
  m_attrCharsMap[0] = s_specialChar;
  m_charsMap[0] = s_specialChar;
  for (unsigned int i = 0x01; i <= 0x1F; ++i) {
    m_attrCharsMap[i] = s_specialChar;
    // A literal tab in an attribute value would be read back as a space, so there it must become a
    // reference; in text it survives as it is.
    if (i != u'\t') {
      m_charsMap[i] = s_specialChar;
    }
  }
  for (unsigned int i = 0x7F; i <= 0x9E; ++i) {
    m_attrCharsMap[i] = s_specialChar;
    m_charsMap[i] = s_specialChar;
  }
  // Attribute values are written between double quotes, so that quote must be escaped and an
  // apostrophe need not be. As neither map marks the apostrophe, writeCharacters copies it
  // unchanged.
  for (const KestroDOMChar *p = u"\"&<>"; *p != 0; ++p) {
    m_attrCharsMap[*p] = s_specialChar;
  }
  for (const KestroDOMChar *p = u"&<>"; *p != 0; ++p) {
    m_charsMap[*p] = s_specialChar;
  }
  // With a maximum of 0x7F this marks 0x80 to 0xFF; with 0xFF or more there is nothing to add. The
  // attribute map needs no such pass, since writeCharacters also asks isRepresentableUnit.
  if (m_maxCharacter < 0xFF) {
    for (unsigned int i = m_maxCharacter + 1u; i <= 0xFF; ++i) {
      m_charsMap[i] = s_specialChar;
    }
  }
}

// --- output -----------------------------------------------------------------------------

void FormatterToXML::putCharBuffered(KestroDOMChar ch) {
  // Flushes before storing, so a full buffer waits until the next unit arrives and m_pos never
  // passes 512.
  if (m_pos == s_maxBufferSize) {
    flushChars();
  }
  m_charBuf[m_pos++] = ch;
}

void FormatterToXML::putArrayBuffered(const KestroDOMChar *chars, size_type length) {
  // Comparing with the space left avoids a sum that could overflow. With m_pos at 500, 20 units
  // exceed the 12 left, so the buffer is flushed and they land at 0 to 19.
  if (length > s_maxBufferSize - m_pos) {
    flushChars();
    // Text that would fill the whole buffer goes straight to the writer. The flush just above must
    // come first, or this text would overtake units still waiting.
    if (length >= s_maxBufferSize) {
      m_writer->write(chars, 0, length);
      return;
    }
  }
  for (size_type i = 0; i < length; ++i) {
    m_charBuf[m_pos + i] = chars[i];
  }
  m_pos += length;
}

void FormatterToXML::putCharDirect(KestroDOMChar ch) { m_writer->write(ch); }

void FormatterToXML::putArrayDirect(const KestroDOMChar *chars, size_type length) {
  // The run-copying loops often hand over empty runs, for example between two adjacent escaped
  // characters; those do not reach the writer.
  if (length > 0) {
    m_writer->write(chars, 0, length);
  }
}

void FormatterToXML::flushChars() {
  if (!m_bufferData || m_pos == 0) {
    return;
  }
  // The buffer counts as handed over even when the writer fails, so a retry after an
  // error does not write the same units twice.
  const size_type count = m_pos;
  m_pos = 0;
  m_writer->write(m_charBuf.data(), 0, count);
}

void FormatterToXML::flushWriter() { m_writer->flush(); }

bool FormatterToXML::isRepresentable(unsigned long codePoint) const {
  // m_maxCharacter is one 16-bit unit and cannot express a larger limit, so 0xFFFF stands for an
  // encoding that may also hold supplementary characters, and anything lower rules them out.
  if (codePoint > 0xFFFF) {
    if (m_maxCharacter < 0xFFFF) {
      return false;
    }
  } else if (codePoint > m_maxCharacter) {
    return false;
  }
  // Answers without the transcoder where the result is known: UTF encodings and ASCII. Without a
  // stream there is nothing to ask, so the maximum character alone has decided.
  if (m_encodingIsUTF || codePoint < 0x80 || m_stream == nullptr) {
    return true;
  }
  // The maximum character is only an upper bound: an encoding such as Shift_JIS claims the
  // whole 16-bit range but holds far less, so the stream's transcoder has the last word.
  return m_stream->canTranscodeTo(static_cast<unsigned int>(codePoint));
}

// A null pointer writes nothing, so an event with absent data is harmless here.
void FormatterToXML::accumName(const KestroDOMChar *chars) {
  if (chars != nullptr) {
    accumName(chars, 0, kestro::length(chars));
  }
}

void FormatterToXML::accumContent(const KestroDOMChar *chars) {
  if (chars != nullptr) {
    accumContent(chars, 0, kestro::length(chars));
  }
}

// A lone unit that is half of a pair is refused along with unrepresentable ones, because a name
// has no way to carry a reference.
void FormatterToXML::accumNameChar(KestroDOMChar ch) {
  if (!KestroUTF16::isSurrogate(ch) && isRepresentableUnit(ch)) {
    put(ch);
    return;
  }
  throwUnrepresentable(ch);
}

void FormatterToXML::accumNameArray(const KestroDOMChar *chars, size_type start, size_type length) {
  const size_type end = start + length;
  for (size_type i = start; i < end; ++i) {
    const KestroDOMChar ch = chars[i];
    // A complete pair is judged as one code point: 0xD83D 0xDE00 joins to 0x1F600. An unpaired
    // half falls through to accumNameChar, which throws. Units before the offending one have
    // already been put by then.
    if (KestroUTF16::isHighSurrogate(ch) && i + 1 < end &&
        KestroUTF16::isLowSurrogate(chars[i + 1])) {
      const unsigned long codePoint = KestroUTF16::joinSurrogates(ch, chars[i + 1]);
      if (!isRepresentable(codePoint)) {
        throwUnrepresentable(codePoint);
      }
      put(chars + i, 2);
      ++i;
    } else {
      accumNameChar(ch);
    }
  }
}

void FormatterToXML::accumContentChar(KestroDOMChar ch) {
  if (!KestroUTF16::isSurrogate(ch) && isRepresentableUnit(ch)) {
    put(ch);
  } else if (KestroUTF16::isSurrogate(ch)) {
    // A single unit cannot complete a pair.
    if (KestroUTF16::isHighSurrogate(ch)) {
      throwInvalidHighSurrogate(ch);
    }
    throwInvalidScalarValue(ch);
  } else {
    writeNumberedEntityReference(ch);
  }
}

void FormatterToXML::accumContentArray(const KestroDOMChar *chars, size_type start,
                                       size_type length) {
  const size_type end = start + length;
  size_type runStart = start;
  for (size_type i = start; i < end; ++i) {
    const KestroDOMChar ch = chars[i];
    if (!KestroUTF16::isSurrogate(ch) && isRepresentableUnit(ch)) {
      continue;
    }
    put(chars + runStart, i - runStart);
    if (KestroUTF16::isSurrogate(ch)) {
      // The answer is the index of the low half, so runStart moves past both units.
      i = writeSurrogatePair(chars, i, end, true);
    } else {
      writeNumberedEntityReference(ch);
    }
    runStart = i + 1;
  }
  put(chars + runStart, end - runStart);
}

void FormatterToXML::writeNumberedEntityReference(unsigned long codePoint) {
  // m_stringBuffer is shared scratch space and is overwritten by each call, so nothing may be kept
  // in it across a reference. 0x1F600 comes out as "&#128512;".
  m_stringBuffer.clear();
  NumberToDOMString(codePoint, m_stringBuffer);
  put(u'&');
  put(u'#');
  put(m_stringBuffer.c_str(), m_stringBuffer.length());
  put(u';');
}

FormatterToXML::size_type FormatterToXML::writeSurrogatePair(const KestroDOMChar *chars,
                                                             size_type i, size_type length,
                                                             bool copyWhenRepresentable) {
  const KestroDOMChar high = chars[i];
  if (!KestroUTF16::isHighSurrogate(high)) {
    throwInvalidScalarValue(high);
  }
  // Here length is the end index of the text, not a count from i; accumContentArray passes its own
  // end for it.
  if (i + 1 >= length) {
    throwInvalidHighSurrogate(high);
  }
  const KestroDOMChar low = chars[i + 1];
  if (!KestroUTF16::isLowSurrogate(low)) {
    throwInvalidSurrogatePair(high, low);
  }
  const unsigned long codePoint = KestroUTF16::joinSurrogates(high, low);
  if (copyWhenRepresentable && isRepresentable(codePoint)) {
    put(chars + i, 2);
  } else {
    writeNumberedEntityReference(codePoint);
  }
  return i + 1;
}

// The four throwing helpers put the offending values into the message or exception, the surrogate
// and scalar ones in hexadecimal. They do not return, so callers need no code after them.
void FormatterToXML::throwInvalidHighSurrogate(KestroDOMChar ch) const {
  KestroDOMString message(m_memoryManager);
  KestroMessageLoader::getMessage(message, KestroMessages::InvalidHighSurrogate_1Param,
                                  hex(ch, m_memoryManager));
  throw tovra::SAXException(message.c_str(), &m_memoryManager);
}

void FormatterToXML::throwInvalidSurrogatePair(KestroDOMChar high, KestroDOMChar low) const {
  KestroDOMString message(m_memoryManager);
  KestroMessageLoader::getMessage(message, KestroMessages::InvalidSurrogatePair_2Param,
                                  hex(high, m_memoryManager), hex(low, m_memoryManager));
  throw tovra::SAXException(message.c_str(), &m_memoryManager);
}

void FormatterToXML::throwInvalidScalarValue(unsigned long codePoint) const {
  KestroDOMString message(m_memoryManager);
  KestroMessageLoader::getMessage(message, KestroMessages::InvalidScalarValue_1Param,
                                  hex(codePoint, m_memoryManager));
  throw tovra::SAXException(message.c_str(), &m_memoryManager);
}

void FormatterToXML::throwUnrepresentable(unsigned long codePoint) const {
  throw KestroTranscodingServices::UnrepresentableCharacterException(
      static_cast<unsigned int>(codePoint), m_encoding, m_memoryManager);
}

// --- structure --------------------------------------------------------------------------

void FormatterToXML::writeParentTagEnd() {
  // A false top entry means the start tag still lacks its ">". The first content closes it, flips
  // the entry and saves m_ispreserve, so m_preserves holds one entry for each open element with
  // content. Further calls for the same element do nothing, so each content event can call this
  // freely.
  if (!m_elemStack.empty() && !m_elemStack.back()) {
    put(u'>');
    m_isprevtext = false;
    m_elemStack.back() = true;
    m_preserves.push_back(m_ispreserve);
  }
}

void FormatterToXML::indent(int n) {
  // The line break depends on m_startNewLine alone, while the spaces also need m_doIndent. A zero
  // or negative n writes no spaces.
  if (m_startNewLine) {
    outputLineSep();
  }
  if (m_doIndent) {
    for (int i = 0; i < n; ++i) {
      put(u' ');
    }
  }
}

bool FormatterToXML::popElementHadChildren() {
  if (m_elemStack.empty()) {
    return false;
  }
  const bool hadChildren = m_elemStack.back();
  m_elemStack.pop_back();
  return hadChildren;
}

void FormatterToXML::popPreserve() {
  // An empty stack yields false, the same state startDocument sets.
  if (m_preserves.empty()) {
    m_ispreserve = false;
  } else {
    m_ispreserve = m_preserves.back();
    m_preserves.pop_back();
  }
}

// For default settings the result is <?xml version="1.0" encoding="UTF-8"?>. Version, encoding and
// standalone go through accumName, so where output is checked an unrepresentable character in them
// is an error.
void FormatterToXML::writeXMLHeader() {
  put(s_xmlHeaderStartString, s_xmlHeaderStartStringLength);
  if (m_version.empty()) {
    put(s_defaultVersionString, s_defaultVersionStringLength);
  } else {
    accumName(m_version);
  }
  put(s_xmlHeaderEncodingString, s_xmlHeaderEncodingStringLength);
  accumName(m_encoding);
  if (!m_standalone.empty()) {
    put(s_xmlHeaderStandaloneString, s_xmlHeaderStandaloneStringLength);
    accumName(m_standalone);
  }
  put(s_xmlHeaderEndString, s_xmlHeaderEndStringLength);
}

void FormatterToXML::setDocumentLocator(const tovra::Locator *const) {}

void FormatterToXML::resetDocument() {}

void FormatterToXML::startDocument() {
  m_stringBuffer.clear();
  // Stays false until the first element or other markup has been written, so the output does not
  // begin with an empty line; the declaration brings its own line end below.
  m_startNewLine = false;
  m_needToOutputDocTypeDecl = true;
  m_ispreserve = false;
  m_isprevtext = false;
  m_nextIsRaw = false;
  m_currentIndent = 0;
  // Both stacks are cleared together because their entries correspond; leftovers from a document
  // that was broken off would upset the end tags of the next one.
  m_elemStack.clear();
  m_preserves.clear();
  if (m_shouldWriteXMLHeader) {
    writeXMLHeader();
    if (m_doIndent) {
      outputLineSep();
    }
  }
}

void FormatterToXML::endDocument() {
  // Text at the very end is left without an added line break, which would otherwise become part of
  // it.
  if (m_doIndent && !m_isprevtext) {
    outputLineSep();
  }
  // The buffer must go to the writer before the writer is flushed, or the tail of the document
  // would stay behind.
  flushChars();
  flushWriter();
}

void FormatterToXML::startElement(const KestroDOMChar *const name, AttributeListType &attrs) {
  // The document type names the root element, so it has to wait for the first start tag. Without a
  // system identifier nothing is written, even if a public one is set, since XML requires both
  // together.
  if (m_needToOutputDocTypeDecl && !m_doctypeSystem.empty()) {
    put(s_doctypeHeaderStartString, s_doctypeHeaderStartStringLength);
    accumName(name);
    if (!m_doctypePublic.empty()) {
      put(s_doctypeHeaderPublicString, s_doctypeHeaderPublicStringLength);
      accumName(m_doctypePublic);
      put(u"\" \"", 3);
    } else {
      put(s_doctypeHeaderSystemString, s_doctypeHeaderSystemStringLength);
    }
    accumName(m_doctypeSystem);
    put(u"\">", 2);
    outputLineSep();
  }
  // Cleared even when no declaration was written, so that later elements do not try again.
  m_needToOutputDocTypeDecl = false;

  // Must come before m_ispreserve is reset, because it saves the current value for the parent's
  // end tag.
  writeParentTagEnd();
  m_ispreserve = false;
  // The root element of a plain document finds m_startNewLine still false and is not indented.
  if (m_doIndent && !m_isprevtext && m_startNewLine) {
    indent(m_currentIndent);
  }
  m_startNewLine = true;

  put(u'<');
  accumName(name);
  const size_type count = attrs.getLength();
  for (size_type i = 0; i < count; ++i) {
    put(u' ');
    accumName(attrs.getName(i));
    put(u"=\"", 2);
    const KestroDOMChar *value = attrs.getValue(i);
    writeAttrString(value, kestro::length(value));
    put(u'"');
  }
  // Records the element as having no content and leaves its ">" unwritten, so endElement can still
  // finish it with "/>".
  openElementForChildren();
  m_currentIndent += m_indent;
  m_isprevtext = false;
}

void FormatterToXML::endElement(const KestroDOMChar *const name) {
  // Reduced before indenting so that the end tag lines up with its start tag: with a step of 2,
  // children at 2 return to 0 for the parent's end.
  m_currentIndent -= m_indent;
  if (popElementHadChildren()) {
    if (shouldIndent()) {
      indent(m_currentIndent);
    }
    put(u"</", 2);
    accumName(name);
    put(u'>');
    // Done only for elements with content, because only those pushed an entry in
    // writeParentTagEnd.
    popPreserve();
  } else if (m_spaceBeforeClose) {
    put(u" />", 3);
  } else {
    put(u"/>", 2);
  }
  m_isprevtext = false;
}

// --- text -------------------------------------------------------------------------------

bool FormatterToXML::accumDefaultEntity(KestroDOMChar ch, bool escLF) {
  switch (ch) {
  case u'\n':
    // In an attribute a literal line feed would be read back as a space, so false lets
    // writeEscaped go on to write "&#10;". In text it becomes the newline string.
    if (escLF) {
      return false;
    }
    outputLineSep();
    return true;
  case u'"':
    put(u"&quot;", 6);
    return true;
  case u'&':
    put(u"&amp;", 5);
    return true;
  case u'\'':
    put(u"&apos;", 6);
    return true;
  case u'<':
    put(u"&lt;", 4);
    return true;
  case u'>':
    put(u"&gt;", 4);
    return true;
  default:
    return false;
  }
}

FormatterToXML::size_type FormatterToXML::writeEscaped(const KestroDOMChar *chars, size_type i,
                                                       size_type length, bool escLF) {
  const KestroDOMChar ch = chars[i];
  // The order matters: predefined entities come first, then pairs, then units XML forbids, and
  // only then numeric references, so a forbidden unit cannot slip out as a reference.
  if (accumDefaultEntity(ch, escLF)) {
    return i;
  }
  if (KestroUTF16::isSurrogate(ch)) {
    return writeSurrogatePair(chars, i, length, true);
  }
  if (ch == 0 || ch == 0xFFFE || ch == 0xFFFF) {
    throwInvalidScalarValue(ch);
  }
  if (!isRepresentableUnit(ch)) {
    // Covers units the encoding lacks, including those from 0x100 up, for which the maps have no
    // entry.
    writeNumberedEntityReference(ch);
  } else if (ch < 0x100 && (escLF ? m_attrCharsMap[ch] : m_charsMap[ch]) == s_specialChar) {
    // XML 1.0 does not allow these controls even as references, while 1.1 does: 0x0B throws under
    // 1.0 and becomes "&#11;" under 1.1. A carriage return in text is marked but not restricted,
    // so it becomes "&#13;" and survives line-end handling on reading.
    if (!m_isXML1_1 && isXML10RestrictedControl(ch)) {
      throwInvalidScalarValue(ch);
    }
    writeNumberedEntityReference(ch);
  } else {
    put(ch);
  }
  return i;
}

void FormatterToXML::writeCharacters(const KestroDOMChar *chars, size_type length,
                                     bool inAttribute) {
  const KestroDOMChar *const map = inAttribute ? m_attrCharsMap : m_charsMap;
  size_type runStart = 0;
  for (size_type i = 0; i < length; ++i) {
    const KestroDOMChar ch = chars[i];
    // The size test guards the table of 256 entries; larger units are checked by rule instead.
    const bool plain = ch < 0x100 ? map[ch] != s_specialChar && isRepresentableUnit(ch)
                                  : !KestroUTF16::isSurrogate(ch) && ch != 0xFFFE && ch != 0xFFFF &&
                                        isRepresentableUnit(ch);
    if (plain) {
      continue;
    }
    put(chars + runStart, i - runStart);
    // writeEscaped answers the last index it consumed, one further on for a pair, and the next run
    // starts after it. For "a<b" the output is "a", "&lt;", then "b" from index 2.
    i = writeEscaped(chars, i, length, inAttribute);
    runStart = i + 1;
  }
  put(chars + runStart, length - runStart);
}

void FormatterToXML::writeAttrString(const KestroDOMChar *value, size_type length) {
  writeCharacters(value, length, true);
}

void FormatterToXML::accumCommentData(const KestroDOMChar *data) {
  // A character reference means nothing inside a comment, so a character the encoding
  // lacks is an error there (accumName refuses it).
  accumName(data);
}

void FormatterToXML::writeNormalizedChars(const KestroDOMChar *chars, size_type start,
                                          size_type length, bool isCData) {
  const size_type end = start + length;
  for (size_type i = start; i < end; ++i) {
    const KestroDOMChar ch = chars[i];
    // Both units become one newline, so the pair does not produce two line ends. A carriage return
    // without a line feed after it is treated like any other unit.
    if (ch == u'\r' && i + 1 < end && chars[i + 1] == u'\n') {
      outputLineSep();
      ++i;
      continue;
    }
    if (ch == u'\n') {
      outputLineSep();
      continue;
    }
    unsigned long codePoint = ch;
    size_type last = i;
    if (KestroUTF16::isSurrogate(ch)) {
      if (!KestroUTF16::isHighSurrogate(ch)) {
        throwInvalidScalarValue(ch);
      }
      if (i + 1 >= end) {
        throwInvalidHighSurrogate(ch);
      }
      if (!KestroUTF16::isLowSurrogate(chars[i + 1])) {
        throwInvalidSurrogatePair(ch, chars[i + 1]);
      }
      codePoint = KestroUTF16::joinSurrogates(ch, chars[i + 1]);
      last = i + 1;
    }
    if (!isRepresentable(codePoint)) {
      // A reference is not recognised inside a CDATA section, so the section is closed
      // around it.
      if (isCData && i != start) {
        put(s_dtdCDATACloseString, s_dtdCDATACloseStringLength);
      }
      writeNumberedEntityReference(codePoint);
      if (isCData && last + 1 != end) {
        put(s_cdataOpen, lengthOf(s_cdataOpen));
      }
    } else if (isCData && ch == u']' && i + 2 < end && chars[i + 1] == u']' &&
               chars[i + 2] == u'>') {
      put(s_cdataSplit, lengthOf(s_cdataSplit));
      last = i + 2;
    } else {
      put(chars + i, last - i + 1);
    }
    i = last;
  }
}

void FormatterToXML::characters(const KestroDOMChar *const chars, const size_type length) {
  // Returns before the raw flag is looked at, so an empty text event does not use up the marker
  // meant for the next real text.
  if (length == 0) {
    return;
  }
  if (m_nextIsRaw) {
    m_nextIsRaw = false;
    charactersRaw(chars, length);
    return;
  }
  writeParentTagEnd();
  // Set after writeParentTagEnd, which saves the earlier value. From here shouldIndent answers
  // false, so added white space does not alter mixed content.
  m_ispreserve = true;
  writeCharacters(chars, length, false);
  m_isprevtext = true;
}

void FormatterToXML::charactersRaw(const KestroDOMChar *const chars, const size_type length) {
  writeParentTagEnd();
  m_ispreserve = true;
  // Markup in the text passes unescaped, though with a non-UTF encoding characters it lacks still
  // become references.
  accumContent(chars, 0, length);
  m_isprevtext = true;
}

void FormatterToXML::ignorableWhitespace(const KestroDOMChar *const chars, const size_type length) {
  if (length > 0) {
    characters(chars, length);
  }
}

namespace {

// Whether the code point at `i` (a unit, or the pair it belongs to) is one the encoding
// lacks; a broken pair counts as representable here and is refused when it is written.
template <class IsRepresentable>
bool lacksCodePointAt(const KestroDOMChar *chars, std::size_t i, std::size_t length,
                      IsRepresentable isRepresentable) {
  const KestroDOMChar ch = chars[i];
  if (KestroUTF16::isHighSurrogate(ch)) {
    if (i + 1 < length && KestroUTF16::isLowSurrogate(chars[i + 1])) {
      return !isRepresentable(KestroUTF16::joinSurrogates(ch, chars[i + 1]));
    }
    return false;
  }
  // Needed because cdata also asks about the last unit, which is the low half when the text ends
  // in a pair.
  if (KestroUTF16::isLowSurrogate(ch)) {
    if (i > 0 && KestroUTF16::isHighSurrogate(chars[i - 1])) {
      return !isRepresentable(KestroUTF16::joinSurrogates(chars[i - 1], ch));
    }
    return false;
  }
  return !isRepresentable(ch);
}

} // namespace

void FormatterToXML::cdata(const KestroDOMChar *const chars, const size_type length) {
  // A pending raw marker wins over both CDATA settings and is used up by this one event.
  if (m_nextIsRaw) {
    m_nextIsRaw = false;
    charactersRaw(chars, length);
    return;
  }
  if (m_escapeCData) {
    characters(chars, length);
    return;
  }
  writeParentTagEnd();
  m_ispreserve = true;
  const auto representable = [this](unsigned long codePoint) { return isRepresentable(codePoint); };
  // The section is opened only if the first code point can stand inside it; otherwise
  // writeNormalizedChars starts with a reference and opens the section itself. The test at the end
  // mirrors this, and both must agree with the boundary checks there. Empty data writes no
  // section, though the parent's start tag is still closed.
  if (!m_stripCData && length > 0 && !lacksCodePointAt(chars, 0, length, representable)) {
    put(s_cdataOpen, lengthOf(s_cdataOpen));
  }
  writeNormalizedChars(chars, 0, length, !m_stripCData);
  if (!m_stripCData && length > 0 && !lacksCodePointAt(chars, length - 1, length, representable)) {
    put(s_dtdCDATACloseString, s_dtdCDATACloseStringLength);
  }
}

void FormatterToXML::processingInstruction(const KestroDOMChar *const target,
                                           const KestroDOMChar *const data) {
  // The marker is an instruction to the serializer and is not written; it only makes the next
  // non-empty characters event, or the next cdata event, raw.
  if (isRawTextMarker(target, data)) {
    m_nextIsRaw = true;
    return;
  }
  writeProcessingInstructionStart(target, data);
  put(u"?>", 2);
  m_startNewLine = true;
}

void FormatterToXML::writeProcessingInstructionStart(const KestroDOMChar *target,
                                                     const KestroDOMChar *data) {
  writeParentTagEnd();
  if (shouldIndent()) {
    indent(m_currentIndent);
  }
  put(u"<?", 2);
  accumName(target);
  const size_type dataLength = data == nullptr ? 0 : kestro::length(data);
  if (dataLength > 0) {
    // Target and data need white space between them; a space is added only if the data does not
    // bring its own. Null or empty data leaves just the target.
    if (!isXMLWhitespace(data[0])) {
      put(u' ');
    }
    // References are not recognised in an instruction: a character the encoding lacks is
    // an error here.
    accumName(data, 0, dataLength);
  }
}

void FormatterToXML::comment(const KestroDOMChar *const data) {
  writeParentTagEnd();
  if (shouldIndent()) {
    indent(m_currentIndent);
  }
  put(u"<!--", 4);
  accumCommentData(data);
  put(u"-->", 3);
  // Lets the next indented item begin on its own line, which matters when a comment comes before
  // the root element.
  m_startNewLine = true;
}

void FormatterToXML::entityReference(const KestroDOMChar *const name) {
  writeParentTagEnd();
  if (shouldIndent()) {
    indent(m_currentIndent);
  }
  put(u'&');
  // Goes out as a name, since a reference cannot itself contain a character reference.
  accumName(name);
  put(u';');
}

} // namespace kestro
