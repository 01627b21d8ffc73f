// Text in a template.
#pragma once

#include "kestro/stylesheet/ElemTemplateElement.hpp"

namespace kestro {

/// A run of literal text in a template (from the template itself or from
/// xsl:text), written to the result as it stands, or unescaped when it came from
/// xsl:text with disable-output-escaping="yes".
class ElemTextLiteral : public ElemTemplateElement {
public:
  ElemTextLiteral(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
                  const KestroDOMChar *text, KestroDOMString::size_type length,
                  bool preserveSpace, bool disableOutputEscaping, const Locator *locator);
  ~ElemTextLiteral() override;

  const KestroDOMString &getText() const { return *m_text; }
  bool getDisableOutputEscaping() const { return m_disableOutputEscaping; }
  bool isWhitespace() const override { return m_isWhitespace; }
  bool childTypeAllowed(int token) const override;
  void execute(StylesheetExecutionContext &executionContext) const override;

private:
  // Pooled: a stylesheet repeats the same short texts many times over.
  const KestroDOMString *m_text;
  bool m_disableOutputEscaping;
  bool m_isWhitespace;
};

} // namespace kestro
