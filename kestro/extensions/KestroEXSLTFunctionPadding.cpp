/*
 * Builds a string of a requested length by repeating a given text, or a space when none is given.
 * The length is rounded first, then lengths that give nothing are sorted out, then those above the
 * limit are refused, and only after that is it converted to an integer and memory reserved. A
 * single character is filled in directly; longer text is appended copy by copy, with the last one
 * cut to fit.
 */
#include "kestro/extensions/KestroEXSLTFunctionPadding.hpp"

#include "kestro/extensions/ExtensionStringSupport.hpp"
#include "kestro/foundation/DoubleSupport.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/foundation/KestroXPathException.hpp"
#include "kestro/xpath/FunctionResults.hpp"

#include <new>

namespace kestro {

using namespace functionresults;

namespace {

// The limit is spelled out as text here, so a new s_maxLength needs a new message as well; the
// assertion below stops the build until both are changed.
constexpr KestroDOMChar s_tooLongText[] =
    u"The function 'padding()' was asked for more than 16777216 characters.";

} // namespace

static_assert(KestroEXSLTFunctionPadding::s_maxLength == 16777216, "the message names the limit");

KestroEXSLTFunctionPadding::KestroEXSLTFunctionPadding(MemoryManager &manager)
    : m_space(u" ", manager) {}

// The int only selects this overload, which gives m_space no text; clone() uses the other
// constructor.
KestroEXSLTFunctionPadding::KestroEXSLTFunctionPadding(MemoryManager &manager, int)
    : m_space(manager) {}

KestroEXSLTFunctionPadding::~KestroEXSLTFunctionPadding() = default;

XObjectPtr KestroEXSLTFunctionPadding::execute(XPathExecutionContext &executionContext,
                                               KestroNode *context,
                                               const XObjectArgVectorType &args,
                                               const Locator *locator) const {
  if (args.size() != 1 && args.size() != 2) {
    generalError(executionContext, context, locator);
  }
  const double length = DoubleSupport::round(args[0]->num(executionContext));
  const KestroDOMString &chars = args.size() == 2 ? args[1]->str(executionContext) : m_space;
  // Not a number, no length, or a negative one: nothing to pad with.
  if (DoubleSupport::isNaN(length) || DoubleSupport::isPositiveInfinity(length) || length <= 0 ||
      chars.empty()) {
    return emptyString(executionContext);
  }
  // The limit itself is still allowed: 16777216 passes and 16777217 is refused. The error is
  // reported to the context first and then thrown.
  if (length > static_cast<double>(s_maxLength)) {
    const KestroDOMString message(s_tooLongText, executionContext.getMemoryManager());
    executionContext.problem(ProblemListenerBase::eXPATH, ProblemListenerBase::eERROR, message,
                             locator, context);
    throw KestroXPathException(message, executionContext.getMemoryManager(), locator);
  }
  // The checks above leave a finite value from 1 to s_maxLength, so the conversion cannot
  // overflow.
  const auto count = static_cast<KestroDOMString::size_type>(length);
  XPathExecutionContext::GetCachedString result(executionContext);
  KestroDOMString &padding = result.get();
  padding.reserve(count);
  if (chars.length() == 1) {
    padding.assign(count, chars[0]);
  } else {
    // Strictly greater, so that the final copy, even a complete one, is left to appendWhole. For 7
    // characters of abc the loop adds two copies and one character remains, giving abcabca; for 6
    // it adds one copy and the remaining three follow below.
    while (count - padding.length() > chars.length()) {
      padding.append(chars);
    }
    // The last, partial copy ends before a pair it would split.
    ExtensionStringSupport::appendWhole(padding, chars.c_str(), chars.length(), 0,
                                        count - padding.length());
  }
  return takeString(executionContext, result);
}

// The new object gets its own m_space, made with the target manager; null from the manager is
// passed on as a null clone.
Function *KestroEXSLTFunctionPadding::clone(MemoryManager &manager) const {
  void *const storage = manager.allocate(sizeof(KestroEXSLTFunctionPadding));
  if (storage == nullptr) {
    return nullptr;
  }
  try {
    return new (storage) KestroEXSLTFunctionPadding(manager);
  } catch (...) {
    // If the constructor throws, the storage is not yet part of an object, so it is released here
    // before the exception goes on.
    manager.deallocate(storage);
    throw;
  }
}

const KestroDOMString &KestroEXSLTFunctionPadding::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::EXSLTFunctionAcceptsOneOrTwoArguments_1Param, u"padding()");
}

} // namespace kestro
