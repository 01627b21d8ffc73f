/*
 * Names the type of its argument by choosing among six strings that the object holds from
 * construction on. execute() maps the type tag to one of these members and returns a string value
 * that refers to it. clone() builds each new object with a full set of names of its own, made with
 * the target manager.
 */
#include "kestro/extensions/KestroEXSLTFunctionObjectType.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/FunctionResults.hpp"

#include <new>

namespace kestro {

KestroEXSLTFunctionObjectType::KestroEXSLTFunctionObjectType(MemoryManager &manager)
    : m_boolean(u"boolean", manager), m_external(u"external", manager),
      m_nodeSet(u"node-set", manager), m_number(u"number", manager),
      m_resultTreeFragment(u"RTF", manager), m_string(u"string", manager) {}

// The int is unnamed and unused; it only tells this overload from the one above.
KestroEXSLTFunctionObjectType::KestroEXSLTFunctionObjectType(MemoryManager &manager, int)
    : m_boolean(manager), m_external(manager), m_nodeSet(manager), m_number(manager),
      m_resultTreeFragment(manager), m_string(manager) {}

KestroEXSLTFunctionObjectType::~KestroEXSLTFunctionObjectType() = default;

XObjectPtr KestroEXSLTFunctionObjectType::execute(XPathExecutionContext &executionContext,
                                                  KestroNode *context,
                                                  const XObjectArgVectorType &args,
                                                  const Locator *locator) const {
  if (args.size() != 1) {
    generalError(executionContext, context, locator);
  }
  // The fallback is set first: a type tag without a case below, reaching default, is reported as
  // external.
  const KestroDOMString *name = &m_external;
  switch (args[0]->getType()) {
  case XObject::eTypeBoolean:
    name = &m_boolean;
    break;
  case XObject::eTypeNumber:
    name = &m_number;
    break;
  case XObject::eTypeString:
    name = &m_string;
    break;
  case XObject::eTypeNodeSet:
    name = &m_nodeSet;
    break;
  case XObject::eTypeResultTreeFrag:
    name = &m_resultTreeFragment;
    break;
  default:
    break;
  }
  return functionresults::factoryOf(executionContext).createStringReference(*name);
}

// Builds a fresh object, since the copy constructor is deleted. Nothing is lost by that, as the
// names are the same constants in each fully built object.
Function *KestroEXSLTFunctionObjectType::clone(MemoryManager &manager) const {
  void *const storage = manager.allocate(sizeof(KestroEXSLTFunctionObjectType));
  // A manager that answers with null makes the clone null too, so callers have to expect it.
  if (storage == nullptr) {
    return nullptr;
  }
  try {
    return new (storage) KestroEXSLTFunctionObjectType(manager);
  } catch (...) {
    // The constructor creates six strings and may throw. The raw storage has no owner yet, so it
    // goes back to the manager before the exception travels on.
    manager.deallocate(storage);
    throw;
  }
}

const KestroDOMString &KestroEXSLTFunctionObjectType::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::EXSLTFunctionAcceptsOneArgument_1Param, u"object-type");
}

} // namespace kestro
