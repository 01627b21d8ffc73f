/*
 * Gives elements their use-attribute-sets behaviour in three steps that must run in order. Names
 * are parsed while attributes are read, checked against the stylesheet root in postConstruction,
 * and looked up again by applyAttributeSets each time the element runs. The name list is the only
 * state the steps share, and it holds names, not pointers to the sets.
 */
#include "kestro/stylesheet/ElemUse.hpp"

#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/stylesheet/Constants.hpp"
#include "kestro/stylesheet/ElemAttributeSet.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"
#include "kestro/stylesheet/StylesheetRoot.hpp"
#include "kestro/stylesheet/StylesheetText.hpp"

namespace kestro {

ElemUse::ElemUse(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
                 int token, const Locator *locator, const KestroDOMChar *elementName)
    : ElemTemplateElement(constructionContext, stylesheet, token, locator, elementName) {}

ElemUse::~ElemUse() = default;

// Appends one name per token and keeps duplicates: for the value "a b a" the list becomes a, b, a,
// and set a is applied twice.
void ElemUse::processUseAttributeSets(StylesheetConstructionContext &constructionContext,
                                      const KestroDOMChar *attributeName,
                                      const KestroDOMChar *value) {
  MemoryManager &manager = constructionContext.getMemoryManager();
  for (const KestroDOMString &token :
       StylesheetText::tokenize(KestroDOMString(value, manager))) {
    KestroQNameByValue name(manager);
    processQNameAttribute(constructionContext, attributeName, token.c_str(), name);
    m_attributeSetNames.push_back(std::move(name));
  }
}

// An attribute set may be declared after the element that uses it, which is why names are checked
// here and not while the attributes are read.
void ElemUse::postConstruction(StylesheetConstructionContext &constructionContext) {
  const StylesheetRoot &root = getStylesheet().getStylesheetRoot();
  for (const KestroQNameByValue &name : m_attributeSetNames) {
    if (root.getAttributeSets(name) == nullptr) {
      // Known at compile time, so reported then rather than when the element runs.
      const KestroDOMString what(Constants::ELEMNAME_ATTRIBUTESET_WITH_PREFIX_STRING,
                                 constructionContext.getMemoryManager());
      constructionContext.error(KestroMessages::UnknownNodeType_1Param, getLocator(), &what);
    }
  }
  ElemTemplateElement::postConstruction(constructionContext);
}

void ElemUse::applyAttributeSets(StylesheetExecutionContext &executionContext) const {
  const StylesheetRoot &root = *executionContext.getStylesheetRoot();
  for (const KestroQNameByValue &name : m_attributeSetNames) {
    const std::vector<const ElemAttributeSet *> *sets = root.getAttributeSets(name);
    if (sets == nullptr) {
      const KestroDOMString what(Constants::ELEMNAME_ATTRIBUTESET_WITH_PREFIX_STRING,
                                 executionContext.getMemoryManager());
      error(executionContext, KestroMessages::UnknownNodeType_1Param, &what);
    }
    // One name can stand for several sets, and their order in the vector decides which is applied
    // last. With two sets for a and one for b, "a b" makes three calls, both of a's first.
    for (const ElemAttributeSet *set : *sets) {
      set->execute(executionContext);
    }
  }
}

} // namespace kestro
