#include "kestro/engine/FunctionFormatNumber.hpp"

#include "kestro/engine/FormatNumberFunctor.hpp"
#include "kestro/engine/KestroDecimalFormatSymbols.hpp"
#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/foundation/DoubleSupport.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/stylesheet/StylesheetRoot.hpp"
#include "kestro/xpath/KestroQNameByValue.hpp"
#include "kestro/xpath/XObject.hpp"
#include "kestro/xpath/XObjectFactory.hpp"
#include "kestro/xpath/XPathExecutionContext.hpp"

namespace kestro {

namespace {

using Problems = ProblemListenerBase;

void warn(XPathExecutionContext &executionContext, KestroMessages::Codes code,
          const KestroDOMString &text, const KestroNode *context, const Locator *locator) {
  KestroDOMString message(executionContext.getMemoryManager());
  KestroMessageLoader::getMessage(message, code, text);
  executionContext.problem(Problems::eXSLPROCESSOR, Problems::eWARNING, message, locator, context);
}

// Formatting when no functor is installed: the special values by the symbols, and
// every other number as its plain string value.
void formatWithoutFunctor(XPathExecutionContext &executionContext, double number,
                          const KestroDecimalFormatSymbols *symbols, KestroDOMString &result,
                          const KestroNode *context, const Locator *locator) {
  if (DoubleSupport::isNaN(number)) {
    if (symbols != nullptr) {
      result.append(symbols->getNaN());
      return;
    }
  } else if (DoubleSupport::isPositiveInfinity(number)) {
    if (symbols != nullptr) {
      result.append(symbols->getInfinity());
      return;
    }
  } else if (DoubleSupport::isNegativeInfinity(number)) {
    if (symbols != nullptr) {
      result.push_back(symbols->getMinusSign());
      result.append(symbols->getInfinity());
      return;
    }
  } else {
    const KestroDOMString name(u"format-number()", executionContext.getMemoryManager());
    warn(executionContext, KestroMessages::FunctionNotImplemented_1Param, name, context, locator);
  }
  NumberToDOMString(number, result);
}

} // namespace

void FunctionFormatNumber::formatNumber(XPathExecutionContext &executionContext,
                                        const StylesheetRoot *root,
                                        const FormatNumberFunctor *functor, double number,
                                        const KestroDOMString &pattern,
                                        const KestroDOMString *decimalFormatName,
                                        KestroDOMString &result, const KestroNode *context,
                                        const Locator *locator) {
  MemoryManager &manager = executionContext.getMemoryManager();
  const KestroQNameByValue unnamed(manager);
  const KestroDecimalFormatSymbols *symbols =
      root == nullptr ? nullptr : root->getDecimalFormatSymbols(unnamed);
  if (decimalFormatName != nullptr) {
    const KestroQNameByValue name(*decimalFormatName, manager, executionContext.getPrefixResolver(),
                                  locator);
    const KestroDecimalFormatSymbols *named =
        root == nullptr ? nullptr : root->getDecimalFormatSymbols(name);
    if (named == nullptr) {
      warn(executionContext, KestroMessages::DecimalFormatNotFound_1Param, *decimalFormatName,
           context, locator);
    } else {
      symbols = named;
    }
  }
  result.clear();
  if (functor != nullptr) {
    (*functor)(executionContext, number, pattern, symbols, result, context, locator);
    return;
  }
  formatWithoutFunctor(executionContext, number, symbols, result, context, locator);
}

XObjectPtr FunctionFormatNumber::execute(XPathExecutionContext &executionContext,
                                         KestroNode *context, XObjectPtr arg1, XObjectPtr arg2,
                                         const Locator *locator) const {
  const double number = arg1->num(executionContext);
  XPathExecutionContext::GetCachedString pattern(executionContext);
  pattern.get().clear();
  arg2->str(executionContext, pattern.get());
  XPathExecutionContext::GetCachedString result(executionContext);
  executionContext.formatNumber(number, pattern.get(), result.get(), context, locator);
  return executionContext.getXObjectFactory()->createString(result);
}

XObjectPtr FunctionFormatNumber::execute(XPathExecutionContext &executionContext,
                                         KestroNode *context, XObjectPtr arg1, XObjectPtr arg2,
                                         XObjectPtr arg3, const Locator *locator) const {
  const double number = arg1->num(executionContext);
  XPathExecutionContext::GetCachedString pattern(executionContext);
  pattern.get().clear();
  arg2->str(executionContext, pattern.get());
  XPathExecutionContext::GetCachedString name(executionContext);
  name.get().clear();
  arg3->str(executionContext, name.get());
  XPathExecutionContext::GetCachedString result(executionContext);
  executionContext.formatNumber(number, pattern.get(), name.get(), result.get(), context, locator);
  return executionContext.getXObjectFactory()->createString(result);
}

Function *FunctionFormatNumber::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

const KestroDOMString &FunctionFormatNumber::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::FunctionRequiresTwoOrThreeArguments_1Param, u"format-number()");
}

} // namespace kestro
