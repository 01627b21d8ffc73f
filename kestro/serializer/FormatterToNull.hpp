// A result-event listener that drops every event.
#pragma once

#include "kestro/serializer/FormatterListener.hpp"

namespace kestro {

/// Accepts any sequence of events and writes nothing; the queries answer the defaults.
class FormatterToNull : public FormatterListener {
public:
  // Takes no writer, so there is no output target to own, flush or outlive.
  FormatterToNull();
  ~FormatterToNull() override;

  // Neither the pointer nor the length is read, so null text or a zero length has no effect.
  void characters(const KestroDOMChar *const chars, const size_type length) override;
  void endDocument() override;
  void endElement(const KestroDOMChar *const name) override;
  void ignorableWhitespace(const KestroDOMChar *const chars, const size_type length) override;
  void processingInstruction(const KestroDOMChar *const target,
                             const KestroDOMChar *const data) override;
  void resetDocument() override;
  // The locator is not kept, so it need not live beyond the call.
  void setDocumentLocator(const tovra::Locator *const locator) override;
  void startDocument() override;
  // Starts are not counted, so an unmatched start or end element goes unnoticed here.
  void startElement(const KestroDOMChar *const name, AttributeListType &attrs) override;

  void charactersRaw(const KestroDOMChar *const chars, const size_type length) override;
  void comment(const KestroDOMChar *const data) override;
  void cdata(const KestroDOMChar *const chars, const size_type length) override;
  void entityReference(const KestroDOMChar *const name) override;
};

} // namespace kestro
