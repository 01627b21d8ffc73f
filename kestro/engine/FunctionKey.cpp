/*
 * Finds the nodes for key() by asking the execution context once for each value and gathering the
 * answers in one cached node list. A node-set as second argument supplies a value per node, while
 * a plain value is looked up once as a string. The key name is prepared before the lookups, and
 * lookUp() picks the form of the query that suits it.
 */
#include "kestro/engine/FunctionKey.hpp"

#include "kestro/engine/KeyTable.hpp"
#include "kestro/xpath/FunctionResults.hpp"
#include "kestro/xpath/KestroQNameByReference.hpp"
#include "kestro/xpath/MutableNodeRefList.hpp"
#include "kestro/xpath/XObject.hpp"

#include <algorithm>

namespace kestro {

using namespace functionresults;

namespace {

void lookUp(XPathExecutionContext &executionContext, KestroNode *context,
            const KestroDOMString &name, const KestroQName *localName,
            const KestroDOMString &value, const tovra::Locator *locator,
            MutableNodeRefList &result) {
  // A null localName marks a name with a prefix, which goes over as text for the context to
  // resolve.
  if (localName != nullptr) {
    executionContext.getNodeSetByKey(context, *localName, value, locator, result);
  } else {
    executionContext.getNodeSetByKey(context, name, value, locator, result);
  }
}

} // namespace

XObjectPtr FunctionKey::execute(XPathExecutionContext &executionContext, KestroNode *context,
                                XObjectPtr arg1, XObjectPtr arg2,
                                const Locator *locator) const {
  if (context == nullptr) {
    nullContextNode(executionContext, u"key()", locator);
  }
  const KestroDOMString &name = arg1->str(executionContext);
  // A name without a prefix is in no namespace, whatever default namespace is in scope.
  const bool prefixed = std::find(name.begin(), name.end(), u':') != name.end();
  const KestroQNameByReference localName(KestroQName::s_emptyString, name);
  // Points at a local object, so it must not outlive this call.
  const KestroQName *const unprefixed = prefixed ? nullptr : &localName;

  XPathExecutionContext::GetCachedNodeList found(executionContext);
  if (arg2->getType() == XObject::eTypeNodeSet) {
    const NodeRefListBase &nodes = arg2->nodeset();
    XPathExecutionContext::GetCachedString text(executionContext);
    // Two nodes with the texts 'a' and 'b' cause two lookups; an empty node-set causes none and
    // gives an empty result.
    for (NodeRefListBase::size_type i = 0; i < nodes.getLength(); ++i) {
      const KestroNode &valueNode = *nodes.item(i);
      // A string value that is already stored is used in place; null means it has to be built
      // below.
      if (const KestroDOMString *stored =
              KeyTable::storedStringValue(valueNode, executionContext)) {
        lookUp(executionContext, context, name, unprefixed, *stored, locator, found.get());
        continue;
      }
      // The buffer serves the whole loop: uncleared, 'b' after 'a' could be looked up as 'ab'.
      text.get().clear();
      XObject::string(valueNode, executionContext, text.get());
      lookUp(executionContext, context, name, unprefixed, text.get(), locator, found.get());
    }
  } else {
    const KestroDOMString &value = arg2->str(executionContext);
    lookUp(executionContext, context, name, unprefixed, value, locator, found.get());
  }
  // Nothing is sorted in this method, so the order must already hold across the lookups of all
  // values.
  found.get().setDocumentOrder();
  return factoryOf(executionContext).createNodeSet(found);
}

Function *FunctionKey::clone(MemoryManager &manager) const { return cloneAs(*this, manager); }

const KestroDOMString &FunctionKey::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(result, KestroMessages::FunctionRequiresTwoArguments_1Param,
                                         u"key()");
}

} // namespace kestro
