/*
 * Answers one property lookup by splitting the argument's text at its first colon. A prefixed name
 * is resolved through the execution context's namespaces and compared with a fixed set of local
 * names; an unprefixed one goes to the environment, behind a check by the host. Malformed names
 * and undeclared prefixes end in fail(), which reports and throws, while names that are well
 * formed but unknown yield an empty string.
 */
#include "kestro/engine/FunctionSystemProperty.hpp"

#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/engine/XSLTEngineImpl.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/KestroQName.hpp"
#include "kestro/xpath/XObject.hpp"
#include "kestro/xpath/XObjectFactory.hpp"
#include "kestro/xpath/XPathExecutionContext.hpp"

#include <cstdlib>

namespace kestro {

namespace {

// Hands the message to the context's problem() first and throws afterwards, so the call ends even
// when problem() returns. Callers depend on that: execute() dereferences uri right after its null
// branch.
[[noreturn]] void fail(XPathExecutionContext &executionContext, KestroMessages::Codes code,
                       const KestroDOMString &text, const tovra::Locator *locator,
                       KestroNode *context) {
  KestroDOMString message(executionContext.getMemoryManager());
  KestroMessageLoader::getMessage(message, code, text);
  executionContext.problem(ProblemListenerBase::eXPATH, ProblemListenerBase::eERROR, message,
                           locator, context);
  throw KestroXPathException(message, executionContext.getMemoryManager(), locator);
}

} // namespace

XObjectPtr FunctionSystemProperty::execute(XPathExecutionContext &executionContext,
                                           KestroNode *context, XObjectPtr arg1,
                                           const Locator *locator) const {
  MemoryManager &manager = executionContext.getMemoryManager();
  XObjectFactory &factory = *executionContext.getXObjectFactory();
  const KestroDOMString &text = arg1->str(executionContext);
  KestroDOMString::size_type colon = 0;
  while (colon < text.length() && text[colon] != u':') {
    ++colon;
  }
  // For "xsl:version" colon is 3, giving the prefix "xsl" and the local part "version". Only the
  // first colon splits, so a second one stays in the local part and is left to the NCName check
  // below.
  if (colon < text.length()) {
    const KestroDOMString prefix(text.c_str(), manager, colon);
    const KestroDOMString local(text.c_str() + colon + 1, manager, text.length() - colon - 1);
    if (!KestroQName::isValidNCName(prefix)) {
      fail(executionContext, KestroMessages::PropertyNotValidQName_1Param, text, locator, context);
    }
    const KestroDOMString *uri = executionContext.getNamespaceForPrefix(prefix);
    if (uri == nullptr) {
      fail(executionContext, KestroMessages::PrefixNotDeclared_1Param, prefix, locator, context);
    }
    // A foreign namespace is settled before the local part is checked, so a malformed local part
    // is an error only under the XSLT namespace.
    if (*uri != XSLTEngineImpl::getXSLNameSpaceURL()) {
      return factory.createString(u"", 0);
    }
    if (!KestroQName::isValidNCName(local)) {
      fail(executionContext, KestroMessages::PropertyNotValidQName_1Param, text, locator, context);
    }
    if (local == u"version") {
      return factory.createNumber(1.0);
    }
    if (local == u"vendor") {
      return factory.createString(u"Kestro");
    }
    if (local == u"vendor-url") {
      return factory.createString(u"http://kestro.dev");
    }
    return factory.createString(u"", 0);
  }
  if (!KestroQName::isValidNCName(text)) {
    fail(executionContext, KestroMessages::PropertyNotValidQName_1Param, text, locator, context);
  }
  // The environment is read only for names the host allowed.
  auto *stylesheetContext = dynamic_cast<StylesheetExecutionContext *>(&executionContext);
  // A context that is no stylesheet context has no host permission to ask for, so it gets the
  // empty string too. The test must stay ahead of getenv().
  if (stylesheetContext == nullptr || !stylesheetContext->isEnvironmentPropertyAllowed(text)) {
    return factory.createString(u"", 0);
  }
  KestroDOMString::CharVectorType bytes(manager);
  text.transcode(bytes);
  const char *value = std::getenv(bytes.data());
  if (value == nullptr) {
    return factory.createString(u"", 0);
  }
  return factory.createString(KestroDOMString(value, manager));
}

Function *FunctionSystemProperty::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

const KestroDOMString &FunctionSystemProperty::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(result, KestroMessages::FunctionAcceptsOneArgument_1Param,
                                         u"system-property()");
}

} // namespace kestro
