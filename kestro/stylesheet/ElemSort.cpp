/*
 * Reads the attributes of a sort key into a compiled select expression and attribute value
 * templates, which the getters hand out. Constant values of data-type, order and case-order are
 * checked here, while values computed at run time pass unchecked. Apart from select, which gets a
 * default, a null member means that the attribute was not given.
 */
#include "kestro/stylesheet/ElemSort.hpp"

#include "kestro/stylesheet/AVT.hpp"
#include "kestro/stylesheet/Constants.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"
#include "kestro/stylesheet/StylesheetText.hpp"

namespace kestro {

namespace {

// Checks a constant value of an attribute that may also be computed at run time.
void checkValue(StylesheetConstructionContext &constructionContext, const AVT &avt,
                const tovra::Locator *locator, const KestroDOMChar *first,
                const KestroDOMChar *second, KestroMessages::Codes code) {
  // A template with computed parts has no constant value to compare, so getSimpleValue() is read
  // only past this point.
  if (!avt.isSimple()) {
    return;
  }
  const KestroDOMString &value = avt.getSimpleValue();
  if (value == first || value == second) {
    return;
  }
  constructionContext.error(code, locator);
}

} // namespace

ElemSort::ElemSort(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
                   const AttributeListType &attributes, const Locator *locator)
    : ElemTemplateElement(constructionContext, stylesheet,
                          StylesheetConstructionContext::ELEMNAME_SORT, locator,
                          Constants::ELEMNAME_SORT_WITH_PREFIX_STRING) {
  MemoryManager &manager = constructionContext.getMemoryManager();
  for (tovra::XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    const KestroDOMChar *const name = attributes.getName(i);
    const KestroDOMString value(attributes.getValue(i), manager);
    const KestroDOMString attributeName(name, manager);
    if (StylesheetText::equals(name, Constants::ATTRNAME_SELECT)) {
      m_select = constructionContext.createXPath(getLocator(), value, *this);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_LANG)) {
      m_lang = constructionContext.createAVT(getLocator(), attributeName, value, *this);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_DATATYPE)) {
      m_dataType = constructionContext.createAVT(getLocator(), attributeName, value, *this);
      // Besides the two built-in names, a value with a colon passes as a prefixed name: "number"
      // and "my:type" are accepted, "integer" is an error. The prefix is not resolved here.
      if (m_dataType->isSimple()) {
        const KestroDOMString &type = m_dataType->getSimpleValue();
        if (type != Constants::ATTRVAL_DATATYPE_TEXT &&
            type != Constants::ATTRVAL_DATATYPE_NUMBER &&
            StylesheetText::colonIndex(type) == KestroDOMString::npos) {
          constructionContext.error(KestroMessages::SortDataTypeAttributeInvalid, getLocator());
        }
      }
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_ORDER)) {
      m_order = constructionContext.createAVT(getLocator(), attributeName, value, *this);
      checkValue(constructionContext, *m_order, getLocator(), Constants::ATTRVAL_ORDER_ASCENDING,
                 Constants::ATTRVAL_ORDER_DESCENDING, KestroMessages::SortOrderInvalid);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_CASEORDER)) {
      m_caseOrder = constructionContext.createAVT(getLocator(), attributeName, value, *this);
      checkValue(constructionContext, *m_caseOrder, getLocator(),
                 Constants::ATTRVAL_CASEORDER_UPPER, Constants::ATTRVAL_CASEORDER_LOWER,
                 KestroMessages::SortCaseOrderInvalid);
    } else {
      // xml:space comes to this check as well, since processSpaceAttr() is not called here. It
      // passes because its prefix has a namespace other than XSLT's, and m_spacePreserve stays
      // false.
      checkUnknownAttribute(constructionContext, name, false);
    }
  }
  // Only after the loop is it known that no select was given; "." then makes the node itself the
  // key.
  if (m_select == nullptr) {
    m_select = constructionContext.createXPath(getLocator(), KestroDOMString(u".", manager),
                                               *this);
  }
}

ElemSort::~ElemSort() = default;

// With every token refused, appendChildElem() throws for any child.
bool ElemSort::childTypeAllowed(int) const { return false; }

} // namespace kestro
