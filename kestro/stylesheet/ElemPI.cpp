/*
 * Emits a processing instruction in two stages. The constructor compiles the name template and
 * rejects a bad constant target while the stylesheet is read. execute() evaluates the template
 * against the current node, checks the result again, collects the children's output as a string
 * and sends both to the execution context. The stages share m_nameAVT and the isXMLInAnyCase()
 * test.
 */
#include "kestro/stylesheet/ElemPI.hpp"

#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/stylesheet/AVT.hpp"
#include "kestro/stylesheet/Constants.hpp"
#include "kestro/stylesheet/ElemAttribute.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"
#include "kestro/stylesheet/StylesheetText.hpp"
#include "kestro/xpath/KestroQName.hpp"

namespace kestro {

namespace {

// The length test comes first, which keeps the three index reads in range and lets longer names
// through: "xMl" matches, "xml-stylesheet" does not.
bool isXMLInAnyCase(const KestroDOMString &name) {
  return name.length() == 3 && (name[0] == u'x' || name[0] == u'X') &&
         (name[1] == u'm' || name[1] == u'M') && (name[2] == u'l' || name[2] == u'L');
}

} // namespace

ElemPI::ElemPI(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
               const AttributeListType &attributes, const Locator *locator)
    : ElemTemplateElement(constructionContext, stylesheet,
                          StylesheetConstructionContext::ELEMNAME_PI, locator,
                          Constants::ELEMNAME_PI_WITH_PREFIX_STRING) {
  MemoryManager &manager = constructionContext.getMemoryManager();
  for (tovra::XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    const KestroDOMChar *const name = attributes.getName(i);
    const KestroDOMChar *const value = attributes.getValue(i);
    if (StylesheetText::equals(name, Constants::ATTRNAME_NAME)) {
      m_nameAVT = constructionContext.createAVT(getLocator(), KestroDOMString(name, manager),
                                                KestroDOMString(value, manager), *this);
      // A constant target can be judged now; one with computed parts has no value until execute(),
      // which repeats both tests.
      if (m_nameAVT->isSimple()) {
        const KestroDOMString &target = m_nameAVT->getSimpleValue();
        if (!KestroQName::isValidNCName(target)) {
          constructionContext.error(KestroMessages::PINameNotNCName, getLocator());
        }
        if (isXMLInAnyCase(target)) {
          constructionContext.error(KestroMessages::InvalidPIName_1Param, getLocator(), &target);
        }
      }
    } else if (!processSpaceAttr(constructionContext, name, value)) {
      checkUnknownAttribute(constructionContext, name, false);
    }
  }
  // missingAttribute() does not return, so a constructed element has its name template and
  // execute() uses m_nameAVT without a null check.
  if (m_nameAVT == nullptr) {
    missingAttribute(constructionContext, Constants::ATTRNAME_NAME);
  }
}

ElemPI::~ElemPI() = default;

bool ElemPI::childTypeAllowed(int token) const { return ElemAttribute::isTextContentChild(token); }

void ElemPI::execute(StylesheetExecutionContext &executionContext) const {
  if (executionContext.hasTraceListeners()) {
    executionContext.fireTraceEvent(*this);
  }
  MemoryManager &manager = executionContext.getMemoryManager();
  KestroDOMString target(manager);
  m_nameAVT->evaluate(target, executionContext.getCurrentNode(), *this, executionContext);
  if (!KestroQName::isValidNCName(target)) {
    error(executionContext, KestroMessages::PINameNotNCName);
  }
  if (isXMLInAnyCase(target)) {
    error(executionContext, KestroMessages::InvalidPIName_1Param, &target);
  }
  KestroDOMString data(manager);
  executionContext.childrenToString(*this, data);
  KestroDOMString safe(manager);
  // Copies unit by unit and looks one ahead for '>': "a?>b" becomes "a? >b". The bound on i + 1
  // keeps that look inside the string when '?' is the last unit.
  for (KestroDOMString::size_type i = 0; i < data.length(); ++i) {
    safe.push_back(data[i]);
    if (data[i] == u'?' && i + 1 < data.length() && data[i + 1] == u'>') {
      safe.push_back(u' ');
    }
  }
  executionContext.processingInstruction(target.c_str(), safe.c_str());
}

} // namespace kestro
