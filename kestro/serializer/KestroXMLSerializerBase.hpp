// State and event logic shared by every XML serializer.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/KestroVector.hpp"
#include "kestro/serializer/FormatterListener.hpp"
#include "tovra/util/XMemory.hpp"

namespace kestro {

class Writer;

/// The part of the XML output method that does not depend on the writer, the character
/// rules or indentation: the output properties, the element stack (whether each open
/// element has children yet) and the raw-text marker. The concrete serializers are the
/// instantiations of FormatterToXMLUnicode.
///
/// Errors are tovra::SAXException with a catalogue message: a character that cannot
/// appear in the output ("is not a legal XML 1.0 character"), a broken surrogate pair, a
/// noncharacter. A character that the output encoding lacks is a character reference in
/// text and attribute values and an error elsewhere. Errors of the writer and its stream
/// (a full device, a short write) reach the caller as they are. What was handed to the
/// Writer before an error stays written.
///
/// Made from a MemoryManager (new (&manager) ...) and destroyed with delete.
class KestroXMLSerializerBase : public FormatterListener, public tovra::XMemory {
public:
  static const KestroDOMChar s_utf8String[];
  static const KestroDOMChar s_utf16String[];
  static const KestroDOMChar s_1_0String[];
  static const KestroDOMChar s_1_1String[];
  /// The doctype public id prefix that asks for a space before "/>".
  static const KestroDOMChar s_xhtmlDocTypePublicPrefix[];

  /// The constants above are static arrays; these remain for the serializer tables'
  /// start-up order and keep nothing.
  static void initialize(MemoryManager &manager);
  static void terminate();

  ~KestroXMLSerializerBase() override;

  MemoryManager &getMemoryManager() const noexcept { return m_memoryManager; }

  // The text events: the raw-text marker turns the next one into charactersRaw.
  void characters(const KestroDOMChar *const chars, const size_type length) override;
  void cdata(const KestroDOMChar *const chars, const size_type length) override;
  void ignorableWhitespace(const KestroDOMChar *const chars, const size_type length) override;
  void processingInstruction(const KestroDOMChar *const target,
                             const KestroDOMChar *const data) override;
  void resetDocument() override;
  void setDocumentLocator(const tovra::Locator *const locator) override;

  const KestroDOMString &getDoctypeSystem() const override { return m_doctypeSystem; }
  const KestroDOMString &getDoctypePublic() const override { return m_doctypePublic; }
  const KestroDOMString &getEncoding() const override { return m_encoding; }
  const KestroDOMString &getStandalone() const noexcept { return m_standalone; }
  const KestroDOMChar *getVersion() const noexcept { return m_version; }
  bool getShouldWriteXMLHeader() const noexcept { return m_shouldWriteXMLHeader; }
  bool getSpaceBeforeClose() const noexcept { return m_spaceBeforeClose; }

  virtual void writeXMLHeader() = 0;
  virtual void flushBuffer() = 0;
  virtual void writeDoctypeDecl(const KestroDOMChar *name) = 0;
  virtual void writeProcessingInstruction(const KestroDOMChar *target,
                                          const KestroDOMChar *data) = 0;
  virtual void writeCharacters(const KestroDOMChar *chars, size_type length) = 0;
  virtual void writeCDATA(const KestroDOMChar *chars, size_type length) = 0;
  virtual void outputNewline() = 0;
  virtual void flushWriter() = 0;

protected:
  KestroXMLSerializerBase(MemoryManager &manager, eXMLVersion version,
                          const KestroDOMString &encoding, const KestroDOMString &doctypeSystem,
                          const KestroDOMString &doctypePublic, bool xmlDecl,
                          const KestroDOMString &standalone);

  /// Throws "The Unicode code point '{0}' is not a legal XML {1} character."
  [[noreturn]] void throwIllegalCharacter(unsigned int codePoint) const;
  /// Throws "Invalid UTF-16 surrogate pair detected: {0}:{1}."
  [[noreturn]] void throwInvalidSurrogatePair(unsigned int high, unsigned int next) const;
  /// Throws "'{0}' is an invalid Unicode scalar value." (a low surrogate on its own).
  [[noreturn]] void throwInvalidScalar(unsigned int value) const;

  /// The element stack: one entry per open element, true once it has children.
  bool markParentForChildren() {
    if (!m_elementHasChildren.empty() && !m_elementHasChildren.back()) {
      m_elementHasChildren.back() = true;
      return true;
    }
    return false;
  }
  void pushElement() { m_elementHasChildren.push_back(false); }
  /// Whether the element being closed had children; false with no open element.
  bool popElement() noexcept {
    if (m_elementHasChildren.empty()) {
      return false;
    }
    const bool hadChildren = m_elementHasChildren.back();
    m_elementHasChildren.pop_back();
    return hadChildren;
  }

  MemoryManager &m_memoryManager;
  bool m_nextIsRaw = false;
  const bool m_spaceBeforeClose;
  const KestroDOMString m_doctypeSystem;
  const KestroDOMString m_doctypePublic;
  const KestroDOMChar *const m_version;
  const KestroDOMString m_standalone;
  const KestroDOMString m_encoding;
  bool m_needToOutputDoctypeDecl = false;
  const bool m_shouldWriteXMLHeader;
  KestroVector<bool> m_elementHasChildren;
};

} // namespace kestro
