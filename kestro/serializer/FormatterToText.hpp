// The serializer for the text output method.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/serializer/FormatterListener.hpp"
#include "tovra/util/XMemory.hpp"

namespace kestro {

/// Writes the text of the result, and nothing else, to a Writer (borrowed; may be set
/// later with setWriter). Markup events are ignored. With normalize-linefeed a line feed,
/// and a carriage return with the line feed after it, become the stream's newline string;
/// a carriage return that ends one text event is held back until the next text shows
/// whether a line feed follows, so a pair split between two events is still one newline.
/// Characters the output encoding cannot represent are refused by the output stream (there
/// is no escaping in text output); errors of the writer pass through unchanged.
class FormatterToText : public FormatterListener, public tovra::XMemory {
public:
  using size_type = FormatterListener::size_type;

  explicit FormatterToText(MemoryManager &manager = KestroMemMgrs::getDefault());
  /// No encoding: only the newline string is taken from the writer's stream.
  FormatterToText(Writer &writer, bool normalizeLinefeed = true,
                  bool handleIgnorableWhitespace = true,
                  MemoryManager &manager = KestroMemMgrs::getDefault());
  /// An empty encoding becomes "UTF-8"; one the stream rejects becomes "UTF-8" as well.
  FormatterToText(Writer &writer, const KestroDOMString &encoding, bool normalizeLinefeed = true,
                  bool handleIgnorableWhitespace = true,
                  MemoryManager &manager = KestroMemMgrs::getDefault());

  /// A bare encoding literal would otherwise bind to the flags of the constructor above.
  FormatterToText(Writer &writer, const KestroDOMChar *encoding, bool normalizeLinefeed = true,
                  bool handleIgnorableWhitespace = true,
                  MemoryManager &manager = KestroMemMgrs::getDefault()) = delete;

  /// Built in storage from `manager`; destroy with `delete`.
  static FormatterToText *create(MemoryManager &manager, Writer &writer,
                                 const KestroDOMString &encoding, bool normalizeLinefeed = true,
                                 bool handleIgnorableWhitespace = true);

  ~FormatterToText() override;

  void setWriter(Writer *writer);
  void setEncoding(const KestroDOMString &encoding);
  void clearEncoding();

  KestroDOMChar getMaxCharacter() const noexcept { return m_maxCharacter; }
  void setMaxCharacter(KestroDOMChar maxCharacter) noexcept { m_maxCharacter = maxCharacter; }
  bool getNormalizeLinefeed() const noexcept { return m_normalizeLinefeed; }
  void setNormalizeLinefeed(bool flag) noexcept { m_normalizeLinefeed = flag; }
  bool getHandleIgnorableWhitespace() const noexcept { return m_handleIgnorableWhitespace; }
  void setHandleIgnorableWhitespace(bool flag) noexcept { m_handleIgnorableWhitespace = flag; }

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
  const KestroDOMString &getEncoding() const override { return m_encoding; }

private:
  void update(bool useEncoding);
  void writeNewline();
  void writeHeldCarriageReturn();

  Writer *m_writer = nullptr;
  KestroDOMChar m_maxCharacter = 0xFFFF;
  KestroDOMString m_encoding;
  bool m_haveEncoding = false;
  bool m_normalizeLinefeed = true;
  bool m_handleIgnorableWhitespace = true;
  const KestroDOMChar *m_newlineString = nullptr;
  size_type m_newlineStringLength = 0;
  /// A carriage return ended the last text and has not been written yet.
  bool m_pendingCarriageReturn = false;
};

} // namespace kestro
