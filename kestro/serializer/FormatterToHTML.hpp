// The serializer for the html output method.
#pragma once

#include "kestro/serializer/FormatterToXML.hpp"
#include "kestro/serializer/KestroHTMLElementsProperties.hpp"

namespace kestro {

/// Writes result events as HTML 4 text to a Writer (borrowed). Element names are written
/// as given and looked up in KestroHTMLElementsProperties without regard to ASCII case:
/// empty elements get no end tag, SCRIPT content is written raw and STYLE content with
/// only its line ends translated, URI attributes are %-escaped as UTF-8 (when URL escaping
/// is on), boolean attributes are minimised, and the characters of HTML 4.01 that have
/// names are written as entity references. A META element naming the encoding follows
/// every HEAD start tag unless omitted. With a prefix resolver, an element whose prefix
/// resolves to a namespace is written in XML form.
///
/// Processing instructions are written `<?target data>`, their data as it is. Where
/// references are not read (names, comments, instructions, SCRIPT and STYLE content) a
/// character the encoding lacks is an error; elsewhere it becomes a decimal reference.
class FormatterToHTML : public FormatterToXML {
public:
  using ElementProperties = KestroHTMLElementsProperties::ElementProperties;

  /// A named character reference: the character, the length of its name and the name.
  struct Entity {
    KestroDOMChar m_char;
    size_type m_length;
    KestroDOMChar m_string[10];
  };

  FormatterToHTML(Writer &writer, const KestroDOMString &encoding = KestroDOMString(),
                  const KestroDOMString &mediaType = KestroDOMString(),
                  const KestroDOMString &doctypeSystem = KestroDOMString(),
                  const KestroDOMString &doctypePublic = KestroDOMString(), bool doIndent = true,
                  int indent = 0, bool escapeURLs = true, bool omitMetaTag = false,
                  MemoryManager &manager = KestroMemMgrs::getDefault());

  /// Built in storage from `manager`; destroy with `delete`.
  static FormatterToHTML *create(MemoryManager &manager, Writer &writer,
                                 const KestroDOMString &encoding = KestroDOMString(),
                                 const KestroDOMString &mediaType = KestroDOMString(),
                                 const KestroDOMString &doctypeSystem = KestroDOMString(),
                                 const KestroDOMString &doctypePublic = KestroDOMString(),
                                 bool doIndent = true, int indent = 0, bool escapeURLs = true,
                                 bool omitMetaTag = false);

  ~FormatterToHTML() override;

  void characters(const KestroDOMChar *const chars, const size_type length) override;
  void endDocument() override;
  void endElement(const KestroDOMChar *const name) override;
  void processingInstruction(const KestroDOMChar *const target,
                             const KestroDOMChar *const data) override;
  void startDocument() override;
  void startElement(const KestroDOMChar *const name, AttributeListType &attrs) override;
  void cdata(const KestroDOMChar *const chars, const size_type length) override;
  void entityReference(const KestroDOMChar *const name) override;

  bool getEscapeURLs() const noexcept { return m_escapeURLs; }
  void setEscapeURLs(bool flag) noexcept { m_escapeURLs = flag; }
  bool getOmitMetaTag() const noexcept { return m_omitMetaTag; }

  /// The named reference for a character, or null.
  static const Entity *findEntity(KestroDOMChar ch) noexcept;

  static const Entity s_entities[];
  static const Entity *const s_lastEntity;
  static const size_type s_entityCount;

  static const KestroDOMChar s_doctypeHeaderStartString[];
  static const size_type s_doctypeHeaderStartStringLength;
  static const KestroDOMChar s_doctypeHeaderPublicString[];
  static const size_type s_doctypeHeaderPublicStringLength;
  static const KestroDOMChar s_doctypeHeaderSystemString[];
  static const size_type s_doctypeHeaderSystemStringLength;
  static const KestroDOMChar s_metaString[];
  static const size_type s_metaStringLength;
  static const KestroDOMString s_emptyString;

protected:
  bool accumDefaultEntity(KestroDOMChar ch, bool escLF) override;
  void writeAttrString(const KestroDOMChar *value, size_type length) override;
  void accumCommentData(const KestroDOMChar *data) override;
  virtual void processAttribute(const KestroDOMChar *name, const KestroDOMChar *value,
                                const ElementProperties &elementProperties);

  /// A URI attribute value: %-escaped as UTF-8 with URL escaping, else references only for
  /// what the encoding lacks.
  void writeAttrURI(const KestroDOMChar *value);
  /// HTML text: named references, line feeds as the newline string.
  void writeCharacters(const KestroDOMChar *chars, size_type length);

private:
  void initCharsMapHTML();
  void writeDoctype();
  void writeMetaTag();
  void writePercentEscaped(unsigned long codePoint);
  /// SCRIPT and STYLE content: no escaping; STYLE has its line ends translated.
  void writeRawElementText(const KestroDOMChar *chars, size_type length, bool translateLineEnds);
  bool inScript() const noexcept {
    return !m_inScriptElemStack.empty() && m_inScriptElemStack.back();
  }
  bool inRawContent() const noexcept { return !m_isRawStack.empty() && m_isRawStack.back(); }

  bool m_lastWasInline = false; // the last element started or ended is not a block element
  BoolStackType m_isRawStack;
  bool m_isScriptOrStyleElem = false;
  BoolStackType m_inScriptElemStack;
  bool m_escapeURLs;
  bool m_isFirstElement = false;
  int m_elementLevel = 0;
  BoolStackType m_hasNamespaceStack;
  bool m_omitMetaTag;
  KestroVector<ElementProperties> m_elementPropertiesStack;
};

} // namespace kestro
