// How the core functions hand their string results to the value factory.
#pragma once

#include "kestro/dom/DOMServices.hpp"
#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/foundation/KestroXPathException.hpp"
#include "kestro/xpath/XObjectFactory.hpp"
#include "kestro/xpath/XPathExecutionContext.hpp"

namespace kestro::functionresults {

inline XObjectFactory &factoryOf(XPathExecutionContext &executionContext) {
  return *executionContext.getXObjectFactory();
}

/// The shared empty string, never a new value's storage.
inline XObjectPtr emptyString(XPathExecutionContext &executionContext) {
  return factoryOf(executionContext).createStringReference(DOMServices::s_emptyString);
}

/// Hands a filled scratch string to the factory, or the shared empty string when it
/// stayed empty (the scratch string then goes back with its guard).
inline XObjectPtr takeString(XPathExecutionContext &executionContext,
                             XPathExecutionContext::GetCachedString &text) {
  if (text.get().empty()) {
    return emptyString(executionContext);
  }
  executionContext.checkStringLength(text.get().length());
  return factoryOf(executionContext).createString(text);
}

/// A string value as it is, any other value seen through a string adapter.
inline XObjectPtr asStringValue(XPathExecutionContext &executionContext, const XObjectPtr &value) {
  if (value->getType() == XObject::eTypeString) {
    return value;
  }
  return factoryOf(executionContext).createStringAdapter(value, executionContext);
}

/// The number of units (1 or 2) of the character that starts at unit `index` of a
/// text of `length` units: positions and lengths in XPath count characters, and a
/// surrogate pair is one character.
inline KestroDOMString::size_type characterWidth(const KestroDOMChar *units,
                                                 KestroDOMString::size_type length,
                                                 KestroDOMString::size_type index) noexcept {
  return index + 1 < length && codePointLength(units + index, 2) == 1 ? 2 : 1;
}

/// The unit offset reached by stepping over `count` characters from unit `offset`
/// (at most to the end of the text).
inline KestroDOMString::size_type skipCharacters(const KestroDOMChar *units,
                                                 KestroDOMString::size_type length,
                                                 KestroDOMString::size_type offset,
                                                 KestroDOMString::size_type count) noexcept {
  for (; count > 0 && offset < length; --count) {
    offset += characterWidth(units, length, offset);
  }
  return offset;
}

/// A function that needs a context node was called without one: reported as an
/// XPath error and thrown, whatever the context's problem handler does.
[[noreturn]] inline void nullContextNode(XPathExecutionContext &executionContext,
                                         const KestroDOMChar *name, const tovra::Locator *locator) {
  XPathExecutionContext::GetCachedString message(executionContext);
  KestroMessageLoader::getMessage(message.get(),
                                  KestroMessages::FunctionRequiresNonNullContextNode_1Param, name);
  executionContext.problem(ProblemListenerBase::eXPATH, ProblemListenerBase::eERROR, message.get(),
                           locator, nullptr);
  throw KestroXPathException(message.get(), executionContext.getMemoryManager(), locator);
}

} // namespace kestro::functionresults
