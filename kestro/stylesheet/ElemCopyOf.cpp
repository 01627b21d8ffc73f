/*
 * Implements xsl:copy-of. The select expression is compiled once at construction and evaluated
 * against the current node on each execution; the resulting object goes whole to the execution
 * context, which writes it.
 */
#include "kestro/stylesheet/ElemCopyOf.hpp"

#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/stylesheet/Constants.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"
#include "kestro/stylesheet/StylesheetText.hpp"
#include "kestro/xpath/XObject.hpp"
#include "kestro/xpath/XPath.hpp"

namespace kestro {

ElemCopyOf::ElemCopyOf(StylesheetConstructionContext &constructionContext,
                       Stylesheet &stylesheet, const AttributeListType &attributes,
                       const Locator *locator)
    : ElemTemplateElement(constructionContext, stylesheet,
                          StylesheetConstructionContext::ELEMNAME_COPY_OF, locator,
                          Constants::ELEMNAME_COPY_OF_WITH_PREFIX_STRING) {
  for (tovra::XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    const KestroDOMChar *const name = attributes.getName(i);
    const KestroDOMChar *const value = attributes.getValue(i);
    if (StylesheetText::equals(name, Constants::ATTRNAME_SELECT)) {
      // The pointer is held raw and the defaulted destructor does not free it, so this class does
      // not manage the expression's lifetime.
      m_select = constructionContext.createXPath(
          getLocator(), KestroDOMString(value, constructionContext.getMemoryManager()), *this);
    } else {
      checkUnknownAttribute(constructionContext, name, false);
    }
  }
  // A null pointer doubles as the sign that no select was seen, so no separate flag is needed.
  if (m_select == nullptr) {
    missingAttribute(constructionContext, Constants::ATTRNAME_SELECT);
  }
}

ElemCopyOf::~ElemCopyOf() = default;

// Everything written comes from select, so no child type is accepted.
bool ElemCopyOf::childTypeAllowed(int) const { return false; }

void ElemCopyOf::execute(StylesheetExecutionContext &executionContext) const {
  if (executionContext.hasTraceListeners()) {
    executionContext.fireTraceEvent(*this);
  }
  // The smart pointer keeps the value alive until the output call below has finished with it.
  const XObjectPtr value = m_select->execute(executionContext.getCurrentNode(), *this,
                                             executionContext);
  executionContext.outputToResultTree(*value, getLocator());
}

} // namespace kestro
