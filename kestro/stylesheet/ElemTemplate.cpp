/*
 * Compiles a template's attributes and runs its body on request. The constructor gathers name,
 * mode, priority and match in whatever order they come, then compiles the match text as a pattern.
 * Instructions enter through runTemplate(), which puts the depth guard, the trace event and, for a
 * rule, the current-template marker around executeChildren().
 */
#include "kestro/stylesheet/ElemTemplate.hpp"

#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/foundation/DoubleSupport.hpp"
#include "kestro/stylesheet/Constants.hpp"
#include "kestro/stylesheet/Stylesheet.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"
#include "kestro/stylesheet/StylesheetText.hpp"

namespace kestro {

ElemTemplate::ElemTemplate(StylesheetConstructionContext &constructionContext,
                           Stylesheet &stylesheet, const AttributeListType &attributes,
                           const Locator *locator)
    : ElemTemplateElement(constructionContext, stylesheet,
                          StylesheetConstructionContext::ELEMNAME_TEMPLATE, locator,
                          Constants::ELEMNAME_TEMPLATE_WITH_PREFIX_STRING),
      m_priority(DoubleSupport::getNegativeInfinity()) {
  MemoryManager &manager = constructionContext.getMemoryManager();
  const KestroDOMChar *match = nullptr;
  for (tovra::XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    const KestroDOMChar *const name = attributes.getName(i);
    const KestroDOMChar *const value = attributes.getValue(i);
    if (StylesheetText::equals(name, Constants::ATTRNAME_MATCH)) {
      match = value;
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_NAME)) {
      processQNameAttribute(constructionContext, name, value, m_name);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_PRIORITY)) {
      // m_hasPriority records that the attribute was present, whatever its value: " 0.5 " is
      // trimmed and gives 0.5, while a blank value gives NaN and still counts as given. Without
      // the attribute m_priority stays at negative infinity.
      m_hasPriority = true;
      const KestroDOMString text = StylesheetText::trim(KestroDOMString(value, manager));
      m_priority = text.empty() ? DoubleSupport::getNaN() : StylesheetText::toNumber(text);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_MODE)) {
      processQNameAttribute(constructionContext, name, value, m_mode);
    } else if (!processSpaceAttr(constructionContext, name, value)) {
      checkUnknownAttribute(constructionContext, name, false);
    }
  }
  // A template is reached by its pattern or its name, so mode and priority do not count here.
  if (match == nullptr && m_name.isEmpty()) {
    constructionContext.error(KestroMessages::ElementRequiresNameOrMatch_1Param, getLocator(),
                              &getElementName());
  }
  if (match != nullptr) {
    // match points into the attribute list, so the text is pooled first and the pattern is
    // compiled from the pooled string.
    m_matchText = &constructionContext.getPooledString(match);
    m_matchPattern = constructionContext.createMatchPattern(getLocator(), *m_matchText, *this);
  }
}

ElemTemplate::~ElemTemplate() = default;

bool ElemTemplate::childTypeAllowed(int token) const {
  return token != StylesheetConstructionContext::ELEMNAME_WITH_PARAM;
}

void ElemTemplate::runTemplate(StylesheetExecutionContext &executionContext, bool asRule) const {
  // Declared first so that it is released last: the depth counts even an empty template and covers
  // the whole body, and an exception releases it too.
  const StylesheetExecutionContext::TemplateDepthScope depth(executionContext, *this);
  if (executionContext.hasTraceListeners()) {
    executionContext.fireTraceEvent(*this);
  }
  if (getFirstChildElem() == nullptr) {
    // An empty rule (text() to drop text, say) has nothing more to do, and nothing
    // that could ask for the current rule.
    return;
  }
  if (!asRule) {
    executeChildren(executionContext);
    return;
  }
  const StylesheetExecutionContext::CurrentTemplateScope current(executionContext, this);
  executeChildren(executionContext);
}

void ElemTemplate::execute(StylesheetExecutionContext &) const {
  // A template does nothing where it is declared; instructions run it.
}

} // namespace kestro
