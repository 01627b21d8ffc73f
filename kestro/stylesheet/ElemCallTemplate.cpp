/*
 * Implements xsl:call-template in three phases. The constructor parses the attributes and keeps
 * the target name, postConstruction turns that name into a template pointer, and execute evaluates
 * the parameters and runs the template. The lookup waits because a template may be declared later
 * in the stylesheet than its caller. postConstruction therefore has to come before execute, which
 * relies on the pointer it set.
 */
#include "kestro/stylesheet/ElemCallTemplate.hpp"

#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/stylesheet/Constants.hpp"
#include "kestro/stylesheet/ElemApplyTemplates.hpp"
#include "kestro/stylesheet/ElemTemplate.hpp"
#include "kestro/stylesheet/ElemWithParam.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"
#include "kestro/stylesheet/StylesheetRoot.hpp"
#include "kestro/stylesheet/StylesheetText.hpp"

namespace kestro {

ElemCallTemplate::ElemCallTemplate(StylesheetConstructionContext &constructionContext,
                                   Stylesheet &stylesheet, const AttributeListType &attributes,
                                   const Locator *locator)
    : ElemTemplateElement(constructionContext, stylesheet,
                          StylesheetConstructionContext::ELEMNAME_CALL_TEMPLATE, locator,
                          Constants::ELEMNAME_CALLTEMPLATE_WITH_PREFIX_STRING) {
  bool hasName = false;
  for (tovra::XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    const KestroDOMChar *const name = attributes.getName(i);
    const KestroDOMChar *const value = attributes.getValue(i);
    if (StylesheetText::equals(name, Constants::ATTRNAME_NAME)) {
      // The name is a fixed QName, not a computed value, so one lookup per stylesheet is enough.
      processQNameAttribute(constructionContext, name, value, m_templateName);
      hasName = true;
    } else {
      checkUnknownAttribute(constructionContext, name, false);
    }
  }
  if (!hasName) {
    missingAttribute(constructionContext, Constants::ATTRNAME_NAME);
  }
}

ElemCallTemplate::~ElemCallTemplate() = default;

bool ElemCallTemplate::childTypeAllowed(int token) const {
  return token == StylesheetConstructionContext::ELEMNAME_WITH_PARAM;
}

void ElemCallTemplate::postConstruction(StylesheetConstructionContext &constructionContext) {
  // The search goes through the stylesheet root, not the stylesheet holding this element, so
  // caller and template need not sit in the same one.
  m_template = getStylesheet().getStylesheetRoot().findNamedTemplate(m_templateName);
  if (m_template == nullptr) {
    constructionContext.error(KestroMessages::CallTemplateNameNotFound, getLocator());
  }
  ElemTemplateElement::postConstruction(constructionContext);
}

void ElemCallTemplate::execute(StylesheetExecutionContext &executionContext) const {
  if (executionContext.hasTraceListeners()) {
    executionContext.fireTraceEvent(*this);
  }
  // The parameters are evaluated completely before the template starts, so their expressions are
  // worked out in the caller's context.
  ElemWithParam::ParamVectorType params;
  ElemWithParam::evaluateParams(executionContext, *this, params);
  ElemApplyTemplates::runTemplate(executionContext, *m_template, params, false);
}

} // namespace kestro
