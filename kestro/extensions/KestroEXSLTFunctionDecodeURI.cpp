/*
 * Decodes percent escapes in a string as UTF-8 and copies the other characters unchanged. The main
 * loop reads an octet, takes from it how many continuation octets must follow, and gathers their
 * bits into one code point. Malformed UTF-8 turns into replacement characters, but an escape with
 * non-hexadecimal digits raises an error. A second argument naming an encoding other than UTF-8
 * gives an empty string.
 */
#include "kestro/extensions/KestroEXSLTFunctionDecodeURI.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/foundation/KestroUTF16.hpp"
#include "kestro/foundation/KestroXPathException.hpp"
#include "kestro/serializer/KestroTranscodingServices.hpp"
#include "kestro/xpath/FunctionResults.hpp"

#include <cstdint>

namespace kestro {

using namespace functionresults;

namespace {

int hexValue(KestroDOMChar unit) {
  if (unit >= u'0' && unit <= u'9') {
    return unit - u'0';
  }
  if (unit >= u'A' && unit <= u'F') {
    return unit - u'A' + 10;
  }
  if (unit >= u'a' && unit <= u'f') {
    return unit - u'a' + 10;
  }
  return -1;
}

// How a lead octet goes on: the number of continuation octets and the range the
// first of them must lie in, which is what rules out overlong forms, surrogates
// and code points above U+10FFFF.
struct LeadOctet {
  int continuations;
  unsigned low;
  unsigned high;
};

// Octets 0x80 to 0xC1 and 0xF5 upwards cannot start a longer sequence and get zero continuations,
// as do ASCII octets, which the caller handles before asking.
LeadOctet leadOf(unsigned octet) {
  if (octet >= 0xC2 && octet <= 0xDF) {
    return {1, 0x80, 0xBF};
  }
  if (octet == 0xE0) {
    return {2, 0xA0, 0xBF};
  }
  // Must be tested before the range 0xE1 to 0xEF, which contains it and would allow surrogates.
  if (octet == 0xED) {
    return {2, 0x80, 0x9F};
  }
  if (octet >= 0xE1 && octet <= 0xEF) {
    return {2, 0x80, 0xBF};
  }
  if (octet == 0xF0) {
    return {3, 0x90, 0xBF};
  }
  if (octet >= 0xF1 && octet <= 0xF3) {
    return {3, 0x80, 0xBF};
  }
  if (octet == 0xF4) {
    return {3, 0x80, 0x8F};
  }
  return {0, 0, 0};
}

// UTF-16 holds points from 0x10000 up as two units, the high surrogate first.
void appendCodePoint(KestroDOMString &result, std::uint32_t point) {
  if (point < 0x10000) {
    result.push_back(static_cast<KestroDOMChar>(point));
    return;
  }
  result.push_back(KestroUTF16::highSurrogate(point));
  result.push_back(KestroUTF16::lowSurrogate(point));
}

} // namespace

// Reads one "%XX" escape at index without moving past it. The result is 0 to 255, or -1 if there
// is no '%' there or fewer than two characters follow it. Digits that are not hexadecimal are
// reported to the context's problem listener and then thrown as an exception.
int KestroEXSLTFunctionDecodeURI::octetAt(XPathExecutionContext &executionContext,
                                          const KestroDOMString &text,
                                          KestroDOMString::size_type index,
                                          const KestroNode *context, const Locator *locator) {
  // The length is tested first, so an index at or past the end never reaches the character access.
  if (index + 2 >= text.length() || text[index] != u'%') {
    return -1;
  }
  const int high = hexValue(text[index + 1]);
  const int low = hexValue(text[index + 2]);
  if (high < 0 || low < 0) {
    XPathExecutionContext::GetCachedString message(executionContext);
    KestroMessageLoader::getMessage(message.get(), KestroMessages::InvalidURI);
    executionContext.problem(ProblemListenerBase::eXPATH, ProblemListenerBase::eERROR,
                             message.get(), locator, context);
    throw KestroXPathException(message.get(), executionContext.getMemoryManager(), locator);
  }
  return high * 16 + low;
}

XObjectPtr KestroEXSLTFunctionDecodeURI::execute(XPathExecutionContext &executionContext,
                                                 KestroNode *context,
                                                 const XObjectArgVectorType &args,
                                                 const Locator *locator) const {
  if (args.size() != 1 && args.size() != 2) {
    generalError(executionContext, context, locator);
  }
  if (args.size() == 2 &&
      !KestroTranscodingServices::encodingIsUTF8(args[1]->str(executionContext))) {
    // An encoding that is not supported gives an empty string and no error.
    return emptyString(executionContext);
  }
  const KestroDOMString &text = args[0]->str(executionContext);
  XPathExecutionContext::GetCachedString result(executionContext);
  KestroDOMString &decoded = result.get();
  const KestroDOMString::size_type length = text.length();
  KestroDOMString::size_type i = 0;
  while (i < length) {
    if (text[i] != u'%') {
      decoded.push_back(text[i]);
      ++i;
      continue;
    }
    const int octet = octetAt(executionContext, text, i, context, locator);
    // The character is known to be '%', so a negative value can only mean that the text is too
    // short: "ab%4" decodes to "ab".
    if (octet < 0) {
      break; // a '%' without two characters after it ends the text
    }
    i += 3;
    if (octet < 0x80) {
      decoded.push_back(static_cast<KestroDOMChar>(octet));
      continue;
    }
    const LeadOctet lead = leadOf(static_cast<unsigned>(octet));
    // Strips the length marker from the lead octet: the mask is 0x1F, 0x0F or 0x07 for one, two or
    // three continuations.
    std::uint32_t point = static_cast<unsigned>(octet) & (0x7F >> (lead.continuations + 1));
    int read = 0;
    while (read < lead.continuations) {
      const int next = octetAt(executionContext, text, i, context, locator);
      // Only the first continuation has a special range; later ones may be anything from 0x80 to
      // 0xBF.
      const unsigned low = read == 0 ? lead.low : 0x80;
      const unsigned high = read == 0 ? lead.high : 0xBF;
      if (next < 0 || static_cast<unsigned>(next) < low || static_cast<unsigned>(next) > high) {
        // The index is not advanced, so the main loop reads this character again as a new start:
        // "%C3A" gives a replacement character and then "A".
        break;
      }
      // Each continuation adds six bits. For "%C3%A9" the lead leaves 3, and 3 shifted by six with
      // 0x29 added gives 0xE9.
      point = (point << 6) | (static_cast<unsigned>(next) & 0x3F);
      i += 3;
      ++read;
    }
    // A sequence cut short, an overlong form, a surrogate or a stray octet becomes
    // one replacement character, and decoding goes on at the octet that broke it.
    if (lead.continuations == 0 || read < lead.continuations) {
      appendCodePoint(decoded, 0xFFFD);
    } else {
      appendCodePoint(decoded, point);
    }
  }
  return takeString(executionContext, result);
}

Function *KestroEXSLTFunctionDecodeURI::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

// Names the function in the message for one or two arguments; faulty escapes use the separate
// message in octetAt().
const KestroDOMString &KestroEXSLTFunctionDecodeURI::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::EXSLTFunctionAcceptsOneOrTwoArguments_1Param, u"decode-uri()");
}

} // namespace kestro
