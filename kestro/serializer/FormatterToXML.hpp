// A general buffered XML serializer; the HTML serializer is built on it.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/KestroVector.hpp"
#include "kestro/serializer/FormatterListener.hpp"
#include "tovra/util/XMemory.hpp"

#include <cstddef>

namespace kestro {

class KestroOutputStream;
class Writer;

/// Writes result events as XML text to a Writer (borrowed, never owned). Text is collected
/// in a 512-unit buffer and handed to the writer when it fills and at endDocument; the
/// destructor does not flush. Characters the output encoding cannot represent become
/// decimal character references where XML allows one (text, attribute values, CDATA
/// sections, which are split around the reference) and are errors where it does not
/// (names, comments, processing instructions). Errors are tovra::SAXException with a
/// catalogue message; errors of the writer pass through unchanged.
///
/// The XML output method itself is served by the serializers that
/// KestroXMLSerializerFactory makes; this class carries the state and the escaping that
/// FormatterToHTML shares, and may be used on its own as an XML serializer.
class FormatterToXML : public FormatterListener, public tovra::XMemory {
public:
  using size_type = FormatterListener::size_type;
  using BoolStackType = KestroVector<bool>;

  enum { s_maxBufferSize = 512 };

  FormatterToXML(Writer &writer, const KestroDOMString &version = KestroDOMString(),
                 bool doIndent = false, int indent = 0,
                 const KestroDOMString &encoding = KestroDOMString(),
                 const KestroDOMString &mediaType = KestroDOMString(),
                 const KestroDOMString &doctypeSystem = KestroDOMString(),
                 const KestroDOMString &doctypePublic = KestroDOMString(), bool xmlDecl = true,
                 const KestroDOMString &standalone = KestroDOMString(),
                 eFormat format = OUTPUT_METHOD_XML, bool fBufferData = true,
                 MemoryManager &manager = KestroMemMgrs::getDefault());

  /// Built in storage from `manager`; destroy with `delete`.
  static FormatterToXML *
  create(MemoryManager &manager, Writer &writer, const KestroDOMString &version = KestroDOMString(),
         bool doIndent = false, int indent = 0, const KestroDOMString &encoding = KestroDOMString(),
         const KestroDOMString &mediaType = KestroDOMString(),
         const KestroDOMString &doctypeSystem = KestroDOMString(),
         const KestroDOMString &doctypePublic = KestroDOMString(), bool xmlDecl = true,
         const KestroDOMString &standalone = KestroDOMString(), eFormat format = OUTPUT_METHOD_XML,
         bool fBufferData = true);

  ~FormatterToXML() override;

  MemoryManager &getMemoryManager() const noexcept { return m_memoryManager; }

  // FormatterListener
  void characters(const KestroDOMChar *const chars, const size_type length) override;
  void endDocument() override;
  void endElement(const KestroDOMChar *const name) override;
  void ignorableWhitespace(const KestroDOMChar *const chars, const size_type length) override;
  void processingInstruction(const KestroDOMChar *const target,
                             const KestroDOMChar *const data) override;
  void resetDocument() override;
  void setDocumentLocator(const tovra::Locator *const locator) override;
  void startDocument() override;
  void startElement(const KestroDOMChar *const name, AttributeListType &attrs) override;
  void charactersRaw(const KestroDOMChar *const chars, const size_type length) override;
  void comment(const KestroDOMChar *const data) override;
  void cdata(const KestroDOMChar *const chars, const size_type length) override;
  void entityReference(const KestroDOMChar *const name) override;

  Writer *getWriter() const override { return m_writer; }
  const KestroDOMString &getDoctypeSystem() const override { return m_doctypeSystem; }
  const KestroDOMString &getDoctypePublic() const override { return m_doctypePublic; }
  /// Never empty: an empty or unsupported encoding has become "UTF-8".
  const KestroDOMString &getEncoding() const override { return m_encoding; }
  const KestroDOMString &getMediaType() const override { return m_mediaType; }
  int getIndent() const override { return m_indent; }

  const KestroDOMString &getVersion() const noexcept { return m_version; }
  const KestroDOMString &getStandalone() const noexcept { return m_standalone; }
  bool getShouldWriteXMLHeader() const noexcept { return m_shouldWriteXMLHeader; }
  void setShouldWriteXMLHeader(bool flag) noexcept { m_shouldWriteXMLHeader = flag; }
  bool getStripCData() const noexcept { return m_stripCData; }
  void setStripCData(bool flag) noexcept { m_stripCData = flag; }
  bool getEscapeCData() const noexcept { return m_escapeCData; }
  void setEscapeCData(bool flag) noexcept { m_escapeCData = flag; }
  bool getDoIndent() const noexcept { return m_doIndent; }
  void setDoIndent(bool flag) noexcept { m_doIndent = flag; }
  void setIndent(int amount) noexcept { m_indent = amount; }
  KestroDOMChar getMaximumCharacter() const noexcept { return m_maxCharacter; }

  static const KestroDOMChar s_xmlHeaderStartString[];
  static const size_type s_xmlHeaderStartStringLength;
  static const KestroDOMChar s_xmlHeaderEncodingString[];
  static const size_type s_xmlHeaderEncodingStringLength;
  static const KestroDOMChar s_xmlHeaderStandaloneString[];
  static const size_type s_xmlHeaderStandaloneStringLength;
  static const KestroDOMChar s_xmlHeaderEndString[];
  static const size_type s_xmlHeaderEndStringLength;
  static const KestroDOMChar s_defaultVersionString[];
  static const size_type s_defaultVersionStringLength;
  static const KestroDOMChar s_doctypeHeaderStartString[];
  static const size_type s_doctypeHeaderStartStringLength;
  static const KestroDOMChar s_doctypeHeaderPublicString[];
  static const size_type s_doctypeHeaderPublicStringLength;
  static const KestroDOMChar s_doctypeHeaderSystemString[];
  static const size_type s_doctypeHeaderSystemStringLength;
  static const KestroDOMChar s_dtdCDATACloseString[];
  static const size_type s_dtdCDATACloseStringLength;
  static const KestroDOMChar s_xhtmlDocTypeString[];
  static const size_type s_xhtmlDocTypeStringLength;

protected:
  /// Writes the predefined entity for `ch` (and the newline string for a line feed when
  /// `escLF` is false); answers whether it wrote anything.
  virtual bool accumDefaultEntity(KestroDOMChar ch, bool escLF);
  /// Line ends become the newline string; in CDATA mode a character the encoding lacks
  /// closes the section around its reference and "]]>" is split.
  virtual void writeNormalizedChars(const KestroDOMChar *chars, size_type start, size_type length,
                                    bool isCData);
  virtual void writeAttrString(const KestroDOMChar *value, size_type length);
  virtual void accumCommentData(const KestroDOMChar *data);

  // Output of names (no reference possible) and of content (references allowed).
  void accumName(KestroDOMChar ch) { (this->*m_accumNameCharFunction)(ch); }
  void accumName(const KestroDOMChar *chars, size_type start, size_type length) {
    (this->*m_accumNameArrayFunction)(chars, start, length);
  }
  void accumName(const KestroDOMChar *chars);
  void accumName(const KestroDOMString &text) { accumName(text.c_str(), 0, text.length()); }
  void accumContent(KestroDOMChar ch) { (this->*m_accumContentCharFunction)(ch); }
  void accumContent(const KestroDOMChar *chars, size_type start, size_type length) {
    (this->*m_accumContentArrayFunction)(chars, start, length);
  }
  void accumContent(const KestroDOMChar *chars);
  void accumContent(const KestroDOMString &text) { accumContent(text.c_str(), 0, text.length()); }
  /// ASCII markup, written as it is.
  void accumMarkup(const KestroDOMChar *chars, size_type length) { put(chars, length); }
  void accumMarkup(KestroDOMChar ch) { put(ch); }
  void flushChars();
  void flushWriter();

  void outputLineSep() { put(m_newlineString, m_newlineStringLength); }
  void writeParentTagEnd();
  /// A processing instruction up to its close, which the XML and HTML forms write
  /// differently: the parent's tag end, the indent, "<?", the target and the data.
  void writeProcessingInstructionStart(const KestroDOMChar *target, const KestroDOMChar *data);
  void indent(int n);
  bool shouldIndent() const noexcept { return m_doIndent && !(m_ispreserve || m_isprevtext); }
  void openElementForChildren() { m_elemStack.push_back(false); }
  /// Pops the element stack; answers whether the element had content.
  bool popElementHadChildren();
  void popPreserve();

  /// "&#" + the code point in decimal + ";".
  void writeNumberedEntityReference(unsigned long codePoint);
  /// Handles the unit at `chars[i]` that begins a surrogate pair: writes one reference to
  /// the code point (or the pair itself when `copyWhenRepresentable` and the encoding holds
  /// it) and answers the index of the last unit consumed. A broken pair is an error.
  size_type writeSurrogatePair(const KestroDOMChar *chars, size_type i, size_type length,
                               bool copyWhenRepresentable);
  /// Whether the output encoding holds the code point (below 0x10000: a single unit).
  bool isRepresentable(unsigned long codePoint) const;
  bool isRepresentableUnit(KestroDOMChar ch) const {
    return ch < 0x80 || (m_encodingIsUTF && ch <= m_maxCharacter) || isRepresentable(ch);
  }

  [[noreturn]] void throwInvalidHighSurrogate(KestroDOMChar ch) const;
  [[noreturn]] void throwInvalidSurrogatePair(KestroDOMChar high, KestroDOMChar low) const;
  [[noreturn]] void throwInvalidScalarValue(unsigned long codePoint) const;
  [[noreturn]] void throwUnrepresentable(unsigned long codePoint) const;

  /// Builds the attribute and text maps for XML.
  void initCharsMap();

  /// A map entry that marks a unit for attention.
  static constexpr KestroDOMChar s_specialChar = u'S';

  MemoryManager &m_memoryManager;
  Writer *const m_writer;
  KestroOutputStream *const m_stream;
  KestroDOMChar m_maxCharacter = 0x7F;
  KestroDOMChar m_attrCharsMap[256] = {};
  KestroDOMChar m_charsMap[256] = {};
  bool m_shouldWriteXMLHeader;
  bool m_ispreserve = false;
  bool m_doIndent;
  bool m_startNewLine = false;
  bool m_needToOutputDocTypeDecl = false;
  bool m_isprevtext = false;
  bool m_stripCData = false;
  bool m_nextIsRaw = false;
  bool m_encodingIsUTF = false;
  KestroDOMString m_doctypeSystem;
  KestroDOMString m_doctypePublic;
  KestroDOMString m_encoding;
  int m_currentIndent = 0;
  int m_indent;
  BoolStackType m_preserves;
  KestroDOMString m_stringBuffer;
  bool m_bufferData;
  bool m_spaceBeforeClose = false;
  bool m_escapeCData = false;
  KestroDOMString m_version;
  KestroDOMString m_standalone;
  KestroDOMString m_mediaType;
  const KestroDOMChar *m_attrSpecialChars;
  KestroVector<KestroDOMChar> m_charBuf;
  size_type m_pos = 0;
  BoolStackType m_elemStack;

private:
  using AccumCharFunctionType = void (FormatterToXML::*)(KestroDOMChar);
  using AccumArrayFunctionType = void (FormatterToXML::*)(const KestroDOMChar *, size_type,
                                                          size_type);
  using PutCharFunctionType = void (FormatterToXML::*)(KestroDOMChar);
  using PutArrayFunctionType = void (FormatterToXML::*)(const KestroDOMChar *, size_type);

  void put(KestroDOMChar ch) { (this->*m_putCharFunction)(ch); }
  void put(const KestroDOMChar *chars, size_type length) {
    (this->*m_putArrayFunction)(chars, length);
  }
  void putCharBuffered(KestroDOMChar ch);
  void putArrayBuffered(const KestroDOMChar *chars, size_type length);
  void putCharDirect(KestroDOMChar ch);
  void putArrayDirect(const KestroDOMChar *chars, size_type length);

  void accumCharUTF(KestroDOMChar ch) { put(ch); }
  void accumArrayUTF(const KestroDOMChar *chars, size_type start, size_type length) {
    put(chars + start, length);
  }
  void accumNameChar(KestroDOMChar ch);
  void accumNameArray(const KestroDOMChar *chars, size_type start, size_type length);
  void accumContentChar(KestroDOMChar ch);
  void accumContentArray(const KestroDOMChar *chars, size_type start, size_type length);

  void writeXMLHeader();
  void writeCharacters(const KestroDOMChar *chars, size_type length, bool inAttribute);
  size_type writeEscaped(const KestroDOMChar *chars, size_type i, size_type length, bool escLF);

  AccumCharFunctionType m_accumNameCharFunction = nullptr;
  AccumArrayFunctionType m_accumNameArrayFunction = nullptr;
  AccumCharFunctionType m_accumContentCharFunction = nullptr;
  AccumArrayFunctionType m_accumContentArrayFunction = nullptr;
  PutCharFunctionType m_putCharFunction = nullptr;
  PutArrayFunctionType m_putArrayFunction = nullptr;
  const KestroDOMChar *m_newlineString;
  size_type m_newlineStringLength;
  bool m_isXML1_1 = false;
};

} // namespace kestro
