/*
 * Runs a named group of xsl:attribute instructions against the pending result element. The
 * constructor stores the set's name and the other sets it uses. execute first guards against
 * runaway recursion, then opens a variable frame, applies the used sets and finally runs its own
 * children.
 */
#include "kestro/stylesheet/ElemAttributeSet.hpp"

#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/stylesheet/Constants.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"
#include "kestro/stylesheet/StylesheetText.hpp"

namespace kestro {

ElemAttributeSet::ElemAttributeSet(StylesheetConstructionContext &constructionContext,
                                   Stylesheet &stylesheet, const AttributeListType &attributes,
                                   const Locator *locator)
    : ElemUse(constructionContext, stylesheet, StylesheetConstructionContext::ELEMNAME_ATTRIBUTE_SET,
              locator, Constants::ELEMNAME_ATTRIBUTESET_WITH_PREFIX_STRING),
      m_name(constructionContext.getMemoryManager()) {
  bool hasName = false;
  for (tovra::XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    const KestroDOMChar *const name = attributes.getName(i);
    const KestroDOMChar *const value = attributes.getValue(i);
    if (StylesheetText::equals(name, Constants::ATTRNAME_NAME)) {
      processQNameAttribute(constructionContext, name, value, m_name);
      hasName = true;
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_USEATTRIBUTESETS)) {
      processUseAttributeSets(constructionContext, name, value);
    } else {
      checkUnknownAttribute(constructionContext, name, false);
    }
  }
  if (!hasName) {
    missingAttribute(constructionContext, Constants::ATTRNAME_NAME);
  }
}

ElemAttributeSet::~ElemAttributeSet() = default;

bool ElemAttributeSet::childTypeAllowed(int token) const {
  return token == StylesheetConstructionContext::ELEMNAME_ATTRIBUTE;
}

void ElemAttributeSet::execute(StylesheetExecutionContext &executionContext) const {
  // Chains of sets recurse on the native stack.
  executionContext.checkStackHeadroom(*this);
  // Entered before any used set is applied, so that when set a uses b and b uses a, the second
  // entry to a is noticed while the first is still running.
  const StylesheetExecutionContext::ElementRecursionScope recursion(executionContext, *this);
  // Only globals, and the set's own locals, are visible inside the set.
  const StylesheetExecutionContext::ContextMarkerScope marker(executionContext);
  // Used sets go first because a later attribute replaces an earlier one of the same name: if a
  // used set gives color "red" and this one "blue", the element ends up with "blue".
  applyAttributeSets(executionContext);
  executeChildren(executionContext);
}

} // namespace kestro
