/*
 * Gathers what the children write into a string, reports it as a message and, if asked to, ends
 * the transform by throwing. The exception type is separate from other processor errors, so a
 * caller can tell a requested stop from a failure.
 */
#include "kestro/stylesheet/ElemMessage.hpp"

#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/stylesheet/Constants.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"
#include "kestro/stylesheet/StylesheetText.hpp"

namespace kestro {

const KestroDOMChar ElemMessage::ElemMessageTerminateException::s_type[] =
    u"ElemMessageTerminateExpression";

ElemMessage::ElemMessageTerminateException::ElemMessageTerminateException(
    const KestroDOMString &message, MemoryManager &manager, const Locator *locator)
    : XSLTProcessorException(message, manager, locator) {}

const KestroDOMChar *ElemMessage::ElemMessageTerminateException::getType() const {
  return s_type;
}

ElemMessage::ElemMessage(StylesheetConstructionContext &constructionContext,
                         Stylesheet &stylesheet, const AttributeListType &attributes,
                         const Locator *locator)
    : ElemTemplateElement(constructionContext, stylesheet,
                          StylesheetConstructionContext::ELEMNAME_MESSAGE, locator,
                          Constants::ELEMNAME_MESSAGE_WITH_PREFIX_STRING) {
  for (tovra::XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    const KestroDOMChar *const name = attributes.getName(i);
    const KestroDOMChar *const value = attributes.getValue(i);
    if (StylesheetText::equals(name, Constants::ATTRNAME_TERMINATE)) {
      m_terminate = getYesOrNo(constructionContext, name, value);
    } else if (!processSpaceAttr(constructionContext, name, value)) {
      checkUnknownAttribute(constructionContext, name, false);
    }
  }
}

ElemMessage::~ElemMessage() = default;

void ElemMessage::execute(StylesheetExecutionContext &executionContext) const {
  if (executionContext.hasTraceListeners()) {
    executionContext.fireTraceEvent(*this);
  }
  KestroDOMString text(executionContext.getMemoryManager());
  // The children's output goes into this string, not into the result tree.
  executionContext.childrenToString(*this, text);
  // The message is reported before the throw, so listeners receive it even when the transform
  // stops. The exception carries the same text, with this element's location.
  executionContext.message(text, *this);
  if (m_terminate) {
    throw ElemMessageTerminateException(text, executionContext.getMemoryManager(), getLocator());
  }
}

} // namespace kestro
