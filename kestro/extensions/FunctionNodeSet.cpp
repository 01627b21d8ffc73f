#include "kestro/extensions/FunctionNodeSet.hpp"

#include "kestro/extensions/KestroDocumentFragmentXNodeSetBaseProxy.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/XObjectFactory.hpp"
#include "kestro/xpath/XPathExecutionContext.hpp"

namespace kestro {

XObjectPtr FunctionNodeSet::execute(XPathExecutionContext &executionContext, KestroNode *context,
                                    const XObjectArgVectorType &args,
                                    const Locator *locator) const {
  if (args.size() != 1) {
    generalError(executionContext, context, locator);
  }
  const XObjectPtr &value = args[0];
  const XObject::eObjectType type = value->getType();
  if (type == XObject::eTypeResultTreeFrag || (type == XObject::eTypeString && m_convertString)) {
    XObjectPtr result(KestroDocumentFragmentXNodeSetBaseProxy::create(
        executionContext.getMemoryManager(), value));
    // A string's fragment lives in the string value, often a temporary one, and a
    // path over the result keeps the fragment's nodes after the result goes: the
    // factory holds it, and with it the string, until it is reset. A fragment
    // belongs to whoever made it (a variable keeps it for its whole scope), so it
    // is not held here, and a loop over a variable's fragment does not pile up.
    if (type == XObject::eTypeString) {
      executionContext.getXObjectFactory()->holdReference(result);
    }
    return result;
  }
  XPathExecutionContext::GetCachedString message(executionContext);
  getInvalidArgumentTypeError(message.get());
  executionContext.problem(ProblemListenerBase::eXPATH, ProblemListenerBase::eWARNING,
                           message.get(), locator, context);
  return value;
}

Function *FunctionNodeSet::clone(MemoryManager &manager) const { return cloneAs(*this, manager); }

const KestroDOMString &FunctionNodeSet::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(result, KestroMessages::FunctionAcceptsOneArgument_1Param,
                                         u"nodeset");
}

const KestroDOMString &FunctionNodeSet::getInvalidArgumentTypeError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::InvalidArgumentTypeInFunction_1Param, u"nodeset");
}

} // namespace kestro
