/*
 * Breaks a string into token nodes wherever a character belongs to a set of delimiters. The
 * delimiters argument is read as separate characters, not as a sequence to find, so their order
 * does not matter. Both the text and the delimiters are walked by the length
 * ExtensionStringSupport reports for each character, and whole characters are compared. The
 * node-set is filled in text order, closed with finish(), then given to the factory to hold before
 * it is returned.
 */
#include "kestro/extensions/KestroEXSLTFunctionTokenize.hpp"

#include "kestro/extensions/ExtensionStringSupport.hpp"
#include "kestro/extensions/KestroTokenFragmentXNodeSet.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/XObjectFactory.hpp"
#include "kestro/xpath/XPathExecutionContext.hpp"

namespace kestro {

namespace {

void addCharacters(KestroTokenFragmentXNodeSet &tokens, const KestroDOMString &text) {
  for (KestroDOMString::size_type i = 0; i < text.length();) {
    const KestroDOMString::size_type length = ExtensionStringSupport::characterLength(text, i);
    tokens.addToken(text.c_str() + i, length);
    i += length;
  }
}

// Whether the character at `index` of text is one of the delimiters' characters.
bool isDelimiter(const KestroDOMString &text, KestroDOMString::size_type index,
                 KestroDOMString::size_type length, const KestroDOMString &delimiters) {
  for (KestroDOMString::size_type k = 0; k < delimiters.length();) {
    const KestroDOMString::size_type size = ExtensionStringSupport::characterLength(delimiters, k);
    // Equal lengths are required first, so a surrogate pair is compared only with another pair and
    // a single unit only with a single unit.
    if (size == length &&
        KestroDOMString::equals(text.c_str() + index, length, delimiters.c_str() + k, size)) {
      return true;
    }
    k += size;
  }
  return false;
}

} // namespace

XObjectPtr KestroEXSLTFunctionTokenize::execute(XPathExecutionContext &executionContext,
                                                KestroNode *context,
                                                const XObjectArgVectorType &args,
                                                const Locator *locator) const {
  if (args.size() != 1 && args.size() != 2) {
    generalError(executionContext, context, locator);
  }
  const KestroDOMString &text = args[0]->str(executionContext);
  // delimiters may refer to this string, so it has to live until the scan ends.
  const KestroDOMString defaultDelimiters(u"\t\n\r ", executionContext.getMemoryManager());
  const KestroDOMString &delimiters =
      args.size() == 2 ? args[1]->str(executionContext) : defaultDelimiters;
  XObjectPtr result(KestroTokenFragmentXNodeSet::create(executionContext.getMemoryManager()));
  auto &tokens = static_cast<KestroTokenFragmentXNodeSet &>(*result);
  if (delimiters.empty()) {
    addCharacters(tokens, text);
  } else {
    KestroDOMString::size_type start = 0;
    for (KestroDOMString::size_type i = 0; i < text.length();) {
      const KestroDOMString::size_type length = ExtensionStringSupport::characterLength(text, i);
      if (isDelimiter(text, i, length, delimiters)) {
        // start is the first unit after the last delimiter. For a;,b with ; and , as delimiters,
        // the ; at 1 adds a and sets start to 2; the , at 2 is at start itself, so no empty token
        // is made.
        if (i > start) {
          tokens.addToken(text.c_str() + start, i - start);
        }
        start = i + length;
      }
      i += length;
    }
    // A text that does not end in a delimiter still has an open run here, such as the b of a;,b.
    if (text.length() > start) {
      tokens.addToken(text.c_str() + start, text.length() - start);
    }
  }
  tokens.finish();
  // The tokens are nodes that callers may keep after this value goes, as a path
  // over them does: the factory holds the value, and with it the nodes, until it
  // is reset.
  executionContext.getXObjectFactory()->holdReference(result);
  return result;
}

Function *KestroEXSLTFunctionTokenize::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

const KestroDOMString &KestroEXSLTFunctionTokenize::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::EXSLTFunctionAcceptsOneOrTwoArguments_1Param, u"tokenize()");
}

} // namespace kestro
