// Collects the text an instruction's content writes.
#pragma once

#include "kestro/serializer/FormatterListener.hpp"

namespace kestro {

/// A result-event listener that appends every piece of text (escaped or not, CDATA
/// or not) to a string and drops everything else: the value of xsl:attribute,
/// xsl:comment, xsl:processing-instruction and xsl:message content. The string is
/// borrowed.
class ResultTextCollector : public FormatterListener {
public:
  explicit ResultTextCollector(KestroDOMString &target)
      : FormatterListener(OUTPUT_METHOD_TEXT), m_target(target) {}

  void characters(const KestroDOMChar *const chars, const size_type length) override {
    m_target.append(chars, static_cast<KestroDOMString::size_type>(length));
  }
  void endDocument() override {}
  void endElement(const KestroDOMChar *const) override {}
  void ignorableWhitespace(const KestroDOMChar *const chars, const size_type length) override {
    characters(chars, length);
  }
  void processingInstruction(const KestroDOMChar *const, const KestroDOMChar *const) override {}
  void resetDocument() override {}
  void setDocumentLocator(const tovra::Locator *const) override {}
  void startDocument() override {}
  void startElement(const KestroDOMChar *const, AttributeListType &) override {}
  void charactersRaw(const KestroDOMChar *const chars, const size_type length) override {
    characters(chars, length);
  }
  void comment(const KestroDOMChar *const) override {}
  void cdata(const KestroDOMChar *const chars, const size_type length) override {
    characters(chars, length);
  }
  void entityReference(const KestroDOMChar *const) override {}

private:
  KestroDOMString &m_target;
};

} // namespace kestro
