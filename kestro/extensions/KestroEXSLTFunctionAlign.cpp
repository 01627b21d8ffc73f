/*
 * Fits a text into a padding string so that the result is as long as the padding. A text of equal
 * length is returned as it is, a longer one is cut, and a shorter one replaces part of the padding
 * at the left, centre or right.
 */
#include "kestro/extensions/KestroEXSLTFunctionAlign.hpp"

#include "kestro/extensions/ExtensionStringSupport.hpp"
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
    // Hands back the argument object itself, so no new string is built.
    return args[0];
  }
  XPathExecutionContext::GetCachedString result(executionContext);
  KestroDOMString &aligned = result.get();
  if (textLength > width) {
    // Keeps the start of the text whatever the alignment: "abcdef" in a padding of three gives
    // "abc".
    ExtensionStringSupport::appendWhole(aligned, text.c_str(), textLength, 0, width);
    return takeString(executionContext, result);
  }
  const KestroDOMString::size_type room = width - textLength;
  // A missing or unknown alignment falls through to the last branch and means left.
  const KestroDOMString *alignment = args.size() == 3 ? &args[2]->str(executionContext) : nullptr;
  if (alignment != nullptr && startsWith(*alignment, u"center")) {
    // With padding "1234567" and text "abcd", room is 3 and left is 1, giving "1abcd67". An odd
    // spare place goes to the right. The padding resumes at the position where the text ends, so
    // its pattern stays in step; right alignment of the same pair gives "123abcd" and left gives
    // "abcd567".
    const KestroDOMString::size_type left = room / 2;
    ExtensionStringSupport::appendWhole(aligned, padding.c_str(), width, 0, left);
    aligned.append(text);
    ExtensionStringSupport::appendWhole(aligned, padding.c_str(), width, textLength + left, width);
  } else if (alignment != nullptr && startsWith(*alignment, u"right")) {
    ExtensionStringSupport::appendWhole(aligned, padding.c_str(), width, 0, room);
    aligned.append(text);
  } else {
    aligned.assign(text);
    ExtensionStringSupport::appendWhole(aligned, padding.c_str(), width, textLength, width);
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
