/*
 * Looks up an entity's URI in the document that holds the context node and wraps it as a string
 * object. execute() first settles which document that is, then asks the execution context for the
 * URI; a node without a document gives an empty string, whereas a missing node is an error.
 */
#include "kestro/engine/FunctionUnparsedEntityURI.hpp"

#include "kestro/dom/KestroDocument.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/XObject.hpp"
#include "kestro/xpath/XObjectFactory.hpp"
#include "kestro/xpath/XPathExecutionContext.hpp"

namespace kestro {

XObjectPtr FunctionUnparsedEntityURI::execute(XPathExecutionContext &executionContext,
                                              KestroNode *context, XObjectPtr arg1,
                                              const Locator *locator) const {
  if (context == nullptr) {
    KestroDOMString message(executionContext.getMemoryManager());
    KestroMessageLoader::getMessage(message,
                                    KestroMessages::FunctionRequiresNonNullContextNode_1Param,
                                    u"unparsed-entity-uri");
    executionContext.problem(ProblemListenerBase::eXPATH, ProblemListenerBase::eERROR, message,
                             locator, context);
    // Reached only if problem() returns; the caller then gets a null pointer, not an empty string
    // object.
    return XObjectPtr();
  }
  // A document node has no owner document in the DOM, so it is used as the document itself;
  // getOwnerDocument() would lead to the empty result below.
  const KestroDocument *document = context->getNodeType() == KestroNode::DOCUMENT_NODE
                                       ? static_cast<const KestroDocument *>(context)
                                       : context->getOwnerDocument();
  if (document == nullptr) {
    return executionContext.getXObjectFactory()->createString(u"", 0);
  }
  const KestroDOMString &uri =
      executionContext.getUnparsedEntityURI(arg1->str(executionContext), *document);
  return executionContext.getXObjectFactory()->createString(uri);
}

Function *FunctionUnparsedEntityURI::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

const KestroDOMString &FunctionUnparsedEntityURI::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(result, KestroMessages::FunctionAcceptsOneArgument_1Param,
                                         u"unparsed-entity-uri");
}

} // namespace kestro
