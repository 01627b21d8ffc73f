/*
 * Keeps a run of template text and sends it to the result when the template runs. Pooling the text
 * and testing it for whitespace happen once, in the constructor, so execute only has to choose
 * between the escaped and the raw output call.
 */
#include "kestro/stylesheet/ElemTextLiteral.hpp"

#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"
#include "kestro/stylesheet/StylesheetText.hpp"

namespace kestro {

// m_text is the address of the pooled string, not an owned copy, so the pool must outlive this
// element.
ElemTextLiteral::ElemTextLiteral(StylesheetConstructionContext &constructionContext,
                                 Stylesheet &stylesheet, const KestroDOMChar *text,
                                 KestroDOMString::size_type length, bool preserveSpace,
                                 bool disableOutputEscaping, const Locator *locator)
    : ElemTemplateElement(constructionContext, stylesheet,
                          StylesheetConstructionContext::ELEMNAME_TEXT_LITERAL_RESULT, locator,
                          u"#text"),
      m_text(&constructionContext.getPooledString(text, length)),
      m_disableOutputEscaping(disableOutputEscaping),
      m_isWhitespace(StylesheetText::isWhitespace(text, length)) {
  // This member is inherited, so it cannot be set in the initializer list above.
  m_spacePreserve = preserveSpace;
}

ElemTextLiteral::~ElemTextLiteral() = default;

bool ElemTextLiteral::childTypeAllowed(int) const { return false; }

void ElemTextLiteral::execute(StylesheetExecutionContext &executionContext) const {
  if (executionContext.hasTraceListeners()) {
    executionContext.fireTraceEvent(*this);
  }
  if (m_text->empty()) {
    // An empty xsl:text writes nothing (and so does not close the start tag).
    return;
  }
  if (m_disableOutputEscaping) {
    executionContext.charactersRaw(m_text->c_str(), m_text->length());
  } else {
    executionContext.characters(m_text->c_str(), m_text->length());
  }
}

} // namespace kestro
