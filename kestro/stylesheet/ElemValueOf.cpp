/*
 * Evaluates a select expression to text and writes that text to the result. The constructor builds
 * the expression and reads the escaping choice; execute fills a borrowed string from the
 * expression and passes it to the matching output call.
 */
#include "kestro/stylesheet/ElemValueOf.hpp"

#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/stylesheet/Constants.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"
#include "kestro/stylesheet/StylesheetText.hpp"
#include "kestro/xpath/XPath.hpp"

namespace kestro {

ElemValueOf::ElemValueOf(StylesheetConstructionContext &constructionContext,
                         Stylesheet &stylesheet, const AttributeListType &attributes,
                         const Locator *locator)
    : ElemTemplateElement(constructionContext, stylesheet,
                          StylesheetConstructionContext::ELEMNAME_VALUE_OF, locator,
                          Constants::ELEMNAME_VALUEOF_WITH_PREFIX_STRING) {
  for (tovra::XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    const KestroDOMChar *const name = attributes.getName(i);
    const KestroDOMChar *const value = attributes.getValue(i);
    if (StylesheetText::equals(name, Constants::ATTRNAME_SELECT)) {
      m_select = constructionContext.createXPath(
          getLocator(), KestroDOMString(value, constructionContext.getMemoryManager()), *this);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_DISABLE_OUTPUT_ESCAPING)) {
      m_disableOutputEscaping = getYesOrNo(constructionContext, name, value);
    } else if (!processSpaceAttr(constructionContext, name, value)) {
      checkUnknownAttribute(constructionContext, name, false);
    }
  }
  // Checked after the loop because attributes can come in any order. execute uses m_select without
  // testing it, so an expression is a precondition for running this element.
  if (m_select == nullptr) {
    missingAttribute(constructionContext, Constants::ATTRNAME_SELECT);
  }
}

ElemValueOf::~ElemValueOf() = default;

bool ElemValueOf::childTypeAllowed(int) const { return false; }

void ElemValueOf::execute(StylesheetExecutionContext &executionContext) const {
  if (executionContext.hasTraceListeners()) {
    executionContext.fireTraceEvent(*this);
  }
  XPathExecutionContext::GetCachedString text(executionContext);
  // The string comes from a cache and may hold text from an earlier use, which must not end up in
  // this output.
  text.get().clear();
  m_select->execute(executionContext.getCurrentNode(), *this, executionContext, text.get());
  // An empty value makes no output call at all, so an expression selecting no nodes leaves the
  // result as it was.
  if (text.get().empty()) {
    return;
  }
  // The setting affects only how the text is written; the evaluated string is the same either way.
  if (m_disableOutputEscaping) {
    executionContext.charactersRaw(text.get().c_str(), text.get().length());
  } else {
    executionContext.characters(text.get().c_str(), text.get().length());
  }
}

} // namespace kestro
