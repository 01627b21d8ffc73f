// A result-event listener that only counts characters.
#pragma once

#include "kestro/serializer/FormatterListener.hpp"

namespace kestro {

/// Takes the length of a string value without building the string: characters()
/// adds the number of characters it is given to a running count (a surrogate pair is
/// one character, as XPath counts them, even when it arrives in two pieces); every
/// other event is ignored.
class FormatterStringLengthCounter : public FormatterListener {
public:
  using count_type = unsigned long;

  FormatterStringLengthCounter() : FormatterListener(OUTPUT_METHOD_NONE) {}

  count_type getCount() const { return m_count; }

  void characters(const KestroDOMChar *const chars, const size_type length) override;
  void charactersRaw(const KestroDOMChar *const chars, const size_type length) override;
  void endDocument() override;
  void endElement(const KestroDOMChar *const name) override;
  void ignorableWhitespace(const KestroDOMChar *const chars, const size_type length) override;
  void processingInstruction(const KestroDOMChar *const target,
                             const KestroDOMChar *const data) override;
  void resetDocument() override;
  void setDocumentLocator(const tovra::Locator *const locator) override;
  void startDocument() override;
  void startElement(const KestroDOMChar *const name, AttributeListType &attrs) override;
  void comment(const KestroDOMChar *const data) override;
  void cdata(const KestroDOMChar *const chars, const size_type length) override;
  void entityReference(const KestroDOMChar *const name) override;

private:
  count_type m_count = 0;
  // The last unit of the previous piece, 0 before the first one.
  KestroDOMChar m_lastUnit = 0;
};

} // namespace kestro
