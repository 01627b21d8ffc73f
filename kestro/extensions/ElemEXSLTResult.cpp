/*
 * Computes the value of a stylesheet function and leaves it in the running call's Invocation,
 * where ElemEXSLTFunction::call picks it up after the body. The constructor compiles the select
 * expression. postConstruction needs the surrounding elements in place: it checks the position,
 * finds the enclosing function and lists the variables in scope, and execute depends on the last
 * two. Setting the value does not end the body, so instructions after an enclosing element still
 * run.
 */
#include "kestro/extensions/ElemEXSLTResult.hpp"

#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/extensions/EXSLTElementErrors.hpp"
#include "kestro/extensions/ElemEXSLTFunction.hpp"
#include "kestro/extensions/KestroEXSLTElements.hpp"
#include "kestro/stylesheet/Constants.hpp"
#include "kestro/stylesheet/ElemVariable.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"
#include "kestro/stylesheet/StylesheetText.hpp"
#include "kestro/xpath/XObjectFactory.hpp"

namespace kestro {

using CC = StylesheetConstructionContext;

ElemEXSLTResult::ElemEXSLTResult(StylesheetConstructionContext &constructionContext,
                                 Stylesheet &stylesheet, const KestroDOMString &name,
                                 const AttributeListType &attributes, const Locator *locator)
    : ElemTemplateElement(constructionContext, stylesheet, KestroEXSLTElements::eTokenResult,
                          locator, name.c_str()) {
  MemoryManager &manager = constructionContext.getMemoryManager();
  // An attribute is taken as select, then as a whitespace attribute, and otherwise goes to the
  // check for unknown ones. Without a select, m_select stays null and the content supplies the
  // value.
  for (tovra::XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    const KestroDOMChar *const attribute = attributes.getName(i);
    const KestroDOMChar *const value = attributes.getValue(i);
    if (StylesheetText::equals(attribute, Constants::ATTRNAME_SELECT)) {
      m_select = constructionContext.createXPath(getLocator(), KestroDOMString(value, manager),
                                                 *this);
    } else if (!processSpaceAttr(constructionContext, attribute, value)) {
      checkUnknownAttribute(constructionContext, attribute, false);
    }
  }
}

ElemEXSLTResult::~ElemEXSLTResult() = default;

// Since this does not return, postConstruction can go on after each check as if the rule held.
void ElemEXSLTResult::misplaced(StylesheetConstructionContext &constructionContext,
                                const KestroDOMChar *why) const {
  KestroDOMString text(constructionContext.getMemoryManager());
  text.append(u"The element '");
  text.append(getElementName());
  text.append(u"' is not allowed at this position in the stylesheet: ");
  text.append(why);
  EXSLTElementErrors::compileError(constructionContext, getLocator(), text);
}

void ElemEXSLTResult::postConstruction(StylesheetConstructionContext &constructionContext) {
  for (const ElemTemplateElement *sibling = getNextSiblingElem(); sibling != nullptr;
       sibling = sibling->getNextSiblingElem()) {
    // Whitespace text between the element and a fallback is let through.
    if (sibling->getXSLToken() != CC::ELEMNAME_FALLBACK && !sibling->isWhitespace()) {
      misplaced(constructionContext, u"only xsl:fallback may follow it.");
    }
  }
  // Emptied first, so that another run does not list the names twice.
  m_visibleVariables.clear();
  const ElemTemplateElement *inner = this;
  // Climbs towards the function, with inner one step behind parent, and at each level scans the
  // siblings before the branch it came from. Those are the bindings visible here. Take a function
  // with parameter a, then variable b, then an xsl:if holding this element: the first round scans
  // inside the xsl:if, the second goes back from the xsl:if and finds b, then a.
  for (const ElemTemplateElement *parent = getParentNodeElem(); parent != nullptr;
       inner = parent, parent = parent->getParentNodeElem()) {
    const int token = parent->getXSLToken();
    if (token == CC::ELEMNAME_VARIABLE || token == CC::ELEMNAME_PARAM ||
        token == CC::ELEMNAME_WITH_PARAM) {
      misplaced(constructionContext, u"it stands inside a variable or parameter binding.");
    }
    for (const ElemTemplateElement *before = inner->getPreviousSiblingElem(); before != nullptr;
         before = before->getPreviousSiblingElem()) {
      const int kind = before->getXSLToken();
      if (kind == CC::ELEMNAME_VARIABLE || kind == CC::ELEMNAME_PARAM) {
        m_visibleVariables.emplace_back(static_cast<const ElemVariable *>(before)->getNameQName(),
                                        constructionContext.getMemoryManager());
      }
    }
    // Tested after the sibling scan, so that the function's own top-level parameters and variables
    // are listed before the climb stops. If no ancestor is a function, the pointer is left null
    // and the check below reports it.
    m_function = dynamic_cast<const ElemEXSLTFunction *>(parent);
    if (m_function != nullptr) {
      break;
    }
  }
  if (m_function == nullptr) {
    misplaced(constructionContext, u"it must stand inside func:function.");
  }
  ElemTemplateElement::postConstruction(constructionContext);
}

void ElemEXSLTResult::execute(StylesheetExecutionContext &executionContext) const {
  if (executionContext.hasTraceListeners()) {
    executionContext.fireTraceEvent(*this);
  }
  ElemEXSLTFunction::Invocation *invocation = ElemEXSLTFunction::Invocation::current();
  MemoryManager &manager = executionContext.getMemoryManager();
  KestroDOMString name(manager);
  // Depends on postConstruction having run, which is what makes m_function non-null.
  m_function->getFunctionName().format(name);
  // The innermost call must belong to the very function this element stands in; otherwise the
  // value would land in another function's record.
  if (invocation == nullptr || &invocation->getFunction() != m_function) {
    KestroDOMString text(manager);
    text.append(getElementName());
    text.append(u" runs outside a call of the function '");
    text.append(name);
    text.append(u"'.");
    EXSLTElementErrors::runError(executionContext, *this, text);
  }
  // Checked before the value is computed, so a second func:result fails without evaluating its
  // expression.
  if (invocation->hasResult()) {
    KestroDOMString text(manager);
    text.append(u"A second ");
    text.append(getElementName());
    text.append(u" runs in one call of the function '");
    text.append(name);
    text.append(u"'.");
    EXSLTElementErrors::runError(executionContext, *this, text);
  }
  // The expression may itself call stylesheet functions. Their records are added to the chain and
  // removed again, so invocation still refers to this call afterwards.
  XObjectPtr value =
      ElemVariable::computeValue(executionContext, *this, m_select, executionContext.getCurrentNode());
  const XObject::eObjectType type = value->getType();
  if (type == XObject::eTypeNodeSet || type == XObject::eTypeNodeSetNodeProxy) {
    // The nodes may lie in a fragment that only a variable of this call holds, and
    // the call's variables go when it returns: such fragments stay with the factory
    // for the rest of the transform.
    for (const KestroQNameByValue &variable : m_visibleVariables) {
      // Looked up by name at run time because each call has its own bindings. The nodes are not
      // traced to their source: with select="exsl:node-set($t)/a", the fragment in t is held, and
      // so is any other visible fragment. A result that is itself a fragment is held by call()
      // instead.
      XObjectPtr bound = executionContext.getVariable(variable, getLocator());
      if (!bound.null() && bound->getType() == XObject::eTypeResultTreeFrag) {
        executionContext.getXObjectFactory()->holdReference(bound);
      }
    }
  }
  invocation->setResult(value);
}

} // namespace kestro
