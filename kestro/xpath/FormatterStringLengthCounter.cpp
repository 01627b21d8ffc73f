#include "kestro/xpath/FormatterStringLengthCounter.hpp"

namespace kestro {

void FormatterStringLengthCounter::characters(const KestroDOMChar *const, const size_type length) {
  m_count += static_cast<count_type>(length);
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
