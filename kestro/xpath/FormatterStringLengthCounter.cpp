/*
 * Counts the characters passed to characters() and ignores the other events. The count is kept
 * across calls together with the last unit seen, because a surrogate pair may be split between two
 * calls.
 */
#include "kestro/xpath/FormatterStringLengthCounter.hpp"

#include "kestro/foundation/DOMStringHelper.hpp"

namespace kestro {

void FormatterStringLengthCounter::characters(const KestroDOMChar *const chars,
                                              const size_type length) {
  // An empty piece has no first or last unit to read, and leaving m_lastUnit alone lets a pair
  // still join across it.
  if (length == 0) {
    return;
  }
  m_count += static_cast<count_type>(codePointLength(chars, length));
  // A pair cut between two pieces of text is still one character.
  const KestroDOMChar junction[2] = {m_lastUnit, chars[0]};
  // If one piece ends in 0xD83D and the next starts with 0xDE00, the halves were counted as two;
  // the junction is one character, so one is taken back.
  if (m_lastUnit != 0 && codePointLength(junction, 2) == 1) {
    --m_count;
  }
  m_lastUnit = chars[length - 1];
}

void FormatterStringLengthCounter::charactersRaw(const KestroDOMChar *const, const size_type) {}
void FormatterStringLengthCounter::endDocument() {}
void FormatterStringLengthCounter::endElement(const KestroDOMChar *const) {}
void FormatterStringLengthCounter::ignorableWhitespace(const KestroDOMChar *const,
                                                       const size_type) {}
void FormatterStringLengthCounter::processingInstruction(const KestroDOMChar *const,
                                                         const KestroDOMChar *const) {}
void FormatterStringLengthCounter::resetDocument() {}
void FormatterStringLengthCounter::setDocumentLocator(const tovra::Locator *const) {}
void FormatterStringLengthCounter::startDocument() {}
void FormatterStringLengthCounter::startElement(const KestroDOMChar *const, AttributeListType &) {}
void FormatterStringLengthCounter::comment(const KestroDOMChar *const) {}
void FormatterStringLengthCounter::cdata(const KestroDOMChar *const, const size_type) {}
void FormatterStringLengthCounter::entityReference(const KestroDOMChar *const) {}

} // namespace kestro
