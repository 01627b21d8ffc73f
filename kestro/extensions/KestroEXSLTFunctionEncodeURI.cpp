/*
 * Turns text into its URI-escaped form in one pass over the UTF-16 units. ASCII units are copied
 * or written as one %-triplet, as the two character tables decide; anything above ASCII becomes a
 * code point, is encoded as UTF-8 and is written as one triplet per octet. The output grows in a
 * cached string of the execution context, which takeString turns into the result.
 */
#include "kestro/extensions/KestroEXSLTFunctionEncodeURI.hpp"

#include "kestro/extensions/ExtensionStringSupport.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/foundation/KestroUTF16.hpp"
#include "kestro/foundation/KestroUTF8.hpp"
#include "kestro/serializer/KestroTranscodingServices.hpp"
#include "kestro/xpath/FunctionResults.hpp"

#include <cstdint>

namespace kestro {

using namespace functionresults;

namespace {

// Never written as themselves.
constexpr char16_t s_excluded[] = u" \"#%<>\\^`{|}";
// Written as themselves unless reserved characters are to be escaped too.
constexpr char16_t s_reserved[] = u"$&+,/:;=?@[]";

// The terminating zero ends the search before it is compared, so a zero unit is never found;
// execute() escapes that one through its control-character test.
bool isOneOf(KestroDOMChar unit, const char16_t *set) {
  for (; *set != 0; ++set) {
    if (*set == unit) {
      return true;
    }
  }
  return false;
}

// High half first, in upper case: octet 0x2F gives the digits 2 and F, so %2F.
void appendEscaped(KestroDOMString &result, unsigned octet) {
  constexpr char16_t digits[] = u"0123456789ABCDEF";
  result.push_back(u'%');
  result.push_back(digits[(octet >> 4) & 0x0F]);
  result.push_back(digits[octet & 0x0F]);
}

// U+00E9 becomes the octets C3 A9 and so %C3%A9.
void appendCodePoint(KestroDOMString &result, char32_t point) {
  unsigned char bytes[KestroUTF8::s_maxSequenceLength];
  const std::size_t length = KestroUTF8::encode(point, bytes);
  for (std::size_t i = 0; i < length; ++i) {
    appendEscaped(result, bytes[i]);
  }
}

} // namespace

XObjectPtr KestroEXSLTFunctionEncodeURI::execute(XPathExecutionContext &executionContext,
                                                 KestroNode *context,
                                                 const XObjectArgVectorType &args,
                                                 const Locator *locator) const {
  if (args.size() != 2 && args.size() != 3) {
    generalError(executionContext, context, locator);
  }
  // The escapes can only be UTF-8 octets, so another encoding yields an empty string, not an
  // error.
  if (args.size() == 3 &&
      !KestroTranscodingServices::encodingIsUTF8(args[2]->str(executionContext))) {
    return emptyString(executionContext);
  }
  const KestroDOMString &text = args[0]->str(executionContext);
  const bool escapeReserved = args[1]->boolean(executionContext);
  XPathExecutionContext::GetCachedString result(executionContext);
  KestroDOMString &encoded = result.get();
  const KestroDOMString::size_type length = text.length();
  for (KestroDOMString::size_type i = 0; i < length; ++i) {
    const KestroDOMChar unit = text[i];
    if (unit < 0x80) {
      // Control characters and 0x7F are escaped whatever the flag says. As % is in s_excluded,
      // text that already holds escapes is escaped again: %20 becomes %2520.
      if (unit < 0x20 || unit >= 0x7F || isOneOf(unit, s_excluded) ||
          (escapeReserved && isOneOf(unit, s_reserved))) {
        appendEscaped(encoded, unit);
      } else {
        encoded.push_back(unit);
      }
    } else if (KestroUTF16::isHighSurrogate(unit) && i + 1 < length &&
               KestroUTF16::isLowSurrogate(text[i + 1])) {
      // D83D DE00 joins to U+1F600 and gives %F0%9F%98%80. The low half must then be skipped, or
      // the next round would take it for half a pair.
      appendCodePoint(encoded, KestroUTF16::joinSurrogates(unit, text[i + 1]));
      ++i;
    } else if (KestroUTF16::isSurrogate(unit)) {
      // Half a pair has no UTF-8 form: it is written as the replacement character.
      appendCodePoint(encoded, 0xFFFD);
    } else {
      appendCodePoint(encoded, unit);
    }
  }
  return takeString(executionContext, result);
}

Function *KestroEXSLTFunctionEncodeURI::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

const KestroDOMString &KestroEXSLTFunctionEncodeURI::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::EXSLTFunctionAcceptsTwoOrThreeArguments_1Param, u"encode-uri()");
}

} // namespace kestro
