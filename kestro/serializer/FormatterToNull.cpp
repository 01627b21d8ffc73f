/*
 * Discards each result event it is sent: the handlers have empty bodies, so no state builds up
 * between calls and no order of calls is required.
 */
#include "kestro/serializer/FormatterToNull.hpp"

namespace kestro {

// Passing OUTPUT_METHOD_NONE to the base marks this listener as producing no output format.
FormatterToNull::FormatterToNull() : FormatterListener(OUTPUT_METHOD_NONE) {}

FormatterToNull::~FormatterToNull() = default;

void FormatterToNull::characters(const KestroDOMChar *const, const size_type) {}

void FormatterToNull::endDocument() {}

void FormatterToNull::endElement(const KestroDOMChar *const) {}

void FormatterToNull::ignorableWhitespace(const KestroDOMChar *const, const size_type) {}

void FormatterToNull::processingInstruction(const KestroDOMChar *const,
                                            const KestroDOMChar *const) {}

void FormatterToNull::resetDocument() {}

void FormatterToNull::setDocumentLocator(const tovra::Locator *const) {}

void FormatterToNull::startDocument() {}

// The attribute list arrives by non-const reference but is left unchanged, so the caller can go on
// using it.
void FormatterToNull::startElement(const KestroDOMChar *const, AttributeListType &) {}

void FormatterToNull::charactersRaw(const KestroDOMChar *const, const size_type) {}

void FormatterToNull::comment(const KestroDOMChar *const) {}

void FormatterToNull::cdata(const KestroDOMChar *const, const size_type) {}

void FormatterToNull::entityReference(const KestroDOMChar *const) {}

} // namespace kestro
