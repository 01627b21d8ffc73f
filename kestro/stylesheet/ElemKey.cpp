/*
 * Reads a key declaration once, at construction, and keeps the compiled pattern and expression for
 * whoever builds the index. Attributes may come in any order, so the required ones are checked
 * only after the loop.
 */
#include "kestro/stylesheet/ElemKey.hpp"

#include "kestro/stylesheet/Constants.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"
#include "kestro/stylesheet/StylesheetText.hpp"

namespace kestro {

ElemKey::ElemKey(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
                 const AttributeListType &attributes, const Locator *locator)
    : ElemTemplateElement(constructionContext, stylesheet, StylesheetConstructionContext::ELEMNAME_KEY,
                          locator, Constants::ELEMNAME_KEY_WITH_PREFIX_STRING),
      m_name(constructionContext.getMemoryManager()) {
  MemoryManager &manager = constructionContext.getMemoryManager();
  // m_name has no null state to test, unlike m_match and m_use, so a flag records that the
  // attribute was seen.
  bool hasName = false;
  for (tovra::XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    const KestroDOMChar *const name = attributes.getName(i);
    const KestroDOMChar *const value = attributes.getValue(i);
    if (StylesheetText::equals(name, Constants::ATTRNAME_NAME)) {
      processQNameAttribute(constructionContext, name, value, m_name);
      hasName = true;
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_MATCH)) {
      // XSLT bars variable references from both expressions, and a key() call could make a key
      // depend on itself; the two false arguments here and for the use expression carry that.
      m_match = constructionContext.createMatchPattern(
          getLocator(), KestroDOMString(value, manager), *this, false, false);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_USE)) {
      m_use = constructionContext.createXPath(getLocator(), KestroDOMString(value, manager),
                                              *this, false, false);
    } else {
      checkUnknownAttribute(constructionContext, name, false);
    }
  }
  if (!hasName) {
    missingAttribute(constructionContext, Constants::ATTRNAME_NAME);
  }
  if (m_match == nullptr) {
    missingAttribute(constructionContext, Constants::ATTRNAME_MATCH);
  }
  if (m_use == nullptr) {
    missingAttribute(constructionContext, Constants::ATTRNAME_USE);
  }
}

ElemKey::~ElemKey() = default;

// xsl:key is an empty element, so every child token is refused.
bool ElemKey::childTypeAllowed(int) const { return false; }

} // namespace kestro
