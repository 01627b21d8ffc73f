#include "kestro/extensions/KestroEXSLTFunctionAlign.hpp"

#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/FunctionResults.hpp"

namespace kestro {

using namespace functionresults;

XObjectPtr KestroEXSLTFunctionAlign::execute(XPathExecutionContext &executionContext,
                                             KestroNode *context, const XObjectArgVectorType &args,
                                             const Locator *locator) const {
  if (args.size() != 2 && args.size() != 3) {
    generalError(executionContext, context, locator);
  }
  const KestroDOMString &text = args[0]->str(executionContext);
  const KestroDOMString &padding = args[1]->str(executionContext);
  const KestroDOMString::size_type textLength = text.length();
  const KestroDOMString::size_type width = padding.length();
  if (textLength == width) {
    return args[0];
  }
  XPathExecutionContext::GetCachedString result(executionContext);
  KestroDOMString &aligned = result.get();
  if (textLength > width) {
    aligned.assign(text.c_str(), width);
    return takeString(executionContext, result);
  }
  const KestroDOMString::size_type room = width - textLength;
  const KestroDOMString *alignment = args.size() == 3 ? &args[2]->str(executionContext) : nullptr;
  if (alignment != nullptr && startsWith(*alignment, u"center")) {
    const KestroDOMString::size_type left = room / 2;
    aligned.assign(padding.c_str(), left);
    aligned.append(text);
    aligned.append(padding.c_str() + textLength + left, width - textLength - left);
  } else if (alignment != nullptr && startsWith(*alignment, u"right")) {
    aligned.assign(padding.c_str(), room);
    aligned.append(text);
  } else {
    aligned.assign(text);
    aligned.append(padding.c_str() + textLength, room);
  }
  return takeString(executionContext, result);
}

Function *KestroEXSLTFunctionAlign::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

const KestroDOMString &KestroEXSLTFunctionAlign::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::EXSLTFunctionAcceptsTwoOrThreeArguments_1Param, u"align()");
}

} // namespace kestro
