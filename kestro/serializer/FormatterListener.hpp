// The result-event interface: what serializers and tree builders receive.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "tovra/sax/DocumentHandler.hpp"

namespace kestro {

class PrefixResolver;
class Writer;

/// Receives the result of a transformation as a stream of events. Serializers turn the
/// events into bytes, tree builders into trees; hosts may supply their own listener.
/// A listener serves one result: startDocument once, well-nested element events,
/// endDocument once. Character arrays are not terminated unless stated otherwise.
///
/// The prefix resolver is borrowed, never owned; tree builders use it to resolve the
/// prefixes of element and attribute names.
class FormatterListener : public tovra::DocumentHandler {
public:
  using size_type = tovra::XMLSize_t;
  using AttributeListType = tovra::AttributeList;
  /// Any of the character-receiving events (characters, charactersRaw, ...), for code
  /// that produces text once and sends it where the caller chooses.
  using MemberFunctionPtr = void (FormatterListener::*)(const KestroDOMChar *const,
                                                        const size_type);

  enum eFormat {
    OUTPUT_METHOD_NONE = 0,
    OUTPUT_METHOD_XML = 1,
    OUTPUT_METHOD_HTML = 2,
    OUTPUT_METHOD_TEXT = 3,
    OUTPUT_METHOD_DOM = 4
  };

  enum eXMLVersion { XML_VERSION_1_0 = 0, XML_VERSION_1_1 = 1 };

  explicit FormatterListener(eFormat format);
  ~FormatterListener() override;

  FormatterListener(const FormatterListener &) = delete;
  FormatterListener &operator=(const FormatterListener &) = delete;

  // From DocumentHandler, in its order: characters, endDocument, endElement,
  // ignorableWhitespace, processingInstruction, resetDocument, setDocumentLocator,
  // startDocument, startElement.

  /// Text to be written without escaping (disable-output-escaping).
  virtual void charactersRaw(const KestroDOMChar *const chars, const size_type length) = 0;
  /// data is terminated.
  virtual void comment(const KestroDOMChar *const data) = 0;
  /// Text to be written as a CDATA section where the output method has them.
  virtual void cdata(const KestroDOMChar *const chars, const size_type length) = 0;
  virtual void entityReference(const KestroDOMChar *const name) = 0;

  /// The writer a serializer writes to; null for listeners that write nowhere.
  virtual Writer *getWriter() const;
  virtual const KestroDOMString &getDoctypeSystem() const;
  virtual const KestroDOMString &getDoctypePublic() const;
  virtual const KestroDOMString &getEncoding() const;
  virtual const KestroDOMString &getMediaType() const;
  virtual int getIndent() const;

  eFormat getOutputFormat() const { return m_outputFormat; }
  eXMLVersion getXMLVersion() const { return m_XMLVersion; }
  bool isXML1_1Version() const { return m_XMLVersion == XML_VERSION_1_1; }

  const PrefixResolver *getPrefixResolver() const { return m_prefixResolver; }
  void setPrefixResolver(const PrefixResolver *resolver) { m_prefixResolver = resolver; }

  /// Target and data of the processing instruction by which a tree builder records that
  /// the text after it is raw (see charactersRaw).
  static const KestroDOMChar s_piTarget[];
  static const size_type s_piTargetLength;
  static const KestroDOMChar s_piData[];
  static const size_type s_piDataLength;

  static const KestroDOMString s_emptyString;

  /// Whether a processing instruction is the raw-text marker: only the library's own
  /// marker counts, recognised by its identity (the arrays s_piTarget and s_piData
  /// themselves), so an instruction with the same text from a parsed document or a host
  /// DOM is an ordinary one. Code that replays a library-built tree passes these arrays
  /// for a marker node (see FormatterTreeWalker).
  static bool isRawTextMarker(const KestroDOMChar *target, const KestroDOMChar *data) noexcept {
    return target == s_piTarget && data == s_piData;
  }

protected:
  void setXMLVersion(eXMLVersion version) { m_XMLVersion = version; }

private:
  const PrefixResolver *m_prefixResolver = nullptr;
  const eFormat m_outputFormat;
  eXMLVersion m_XMLVersion = XML_VERSION_1_0;
};

} // namespace kestro
