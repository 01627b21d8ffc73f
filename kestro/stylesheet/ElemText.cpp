/*
 * Reads the attributes of an xsl:text and restricts its content to literal text. The class adds no
 * execute of its own; it keeps the escaping setting for the code that builds the text literal.
 */
#include "kestro/stylesheet/ElemText.hpp"

#include "kestro/stylesheet/Constants.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"
#include "kestro/stylesheet/StylesheetText.hpp"

namespace kestro {

ElemText::ElemText(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
                   const AttributeListType &attributes, const Locator *locator)
    : ElemTemplateElement(constructionContext, stylesheet,
                          StylesheetConstructionContext::ELEMNAME_TEXT, locator,
                          Constants::ELEMNAME_TEXT_WITH_PREFIX_STRING) {
  for (tovra::XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    const KestroDOMChar *const name = attributes.getName(i);
    const KestroDOMChar *const value = attributes.getValue(i);
    if (StylesheetText::equals(name, Constants::ATTRNAME_DISABLE_OUTPUT_ESCAPING)) {
      m_disableOutputEscaping = getYesOrNo(constructionContext, name, value);
    } else {
      // Unlike in xsl:value-of, processSpaceAttr is not consulted, so everything except
      // disable-output-escaping goes to this check.
      checkUnknownAttribute(constructionContext, name, false);
    }
  }
}

ElemText::~ElemText() = default;

bool ElemText::childTypeAllowed(int token) const {
  // Instructions such as xsl:value-of carry their own token and are refused.
  return token == StylesheetConstructionContext::ELEMNAME_TEXT_LITERAL_RESULT;
}

} // namespace kestro
