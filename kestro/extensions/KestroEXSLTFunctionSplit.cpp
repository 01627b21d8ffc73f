/*
 * Cuts a string at each occurrence of a pattern and returns the pieces as token nodes in one
 * node-set value. The value is created first, filled through addToken, closed with finish() and
 * then registered with the factory before it is returned. An empty pattern takes a separate path,
 * since it would match everywhere without moving the scan.
 */
#include "kestro/extensions/KestroEXSLTFunctionSplit.hpp"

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

} // namespace

XObjectPtr KestroEXSLTFunctionSplit::execute(XPathExecutionContext &executionContext,
                                             KestroNode *context, const XObjectArgVectorType &args,
                                             const Locator *locator) const {
  if (args.size() != 1 && args.size() != 2) {
    generalError(executionContext, context, locator);
  }
  const KestroDOMString &text = args[0]->str(executionContext);
  const KestroDOMString defaultPattern(u" ", executionContext.getMemoryManager());
  const KestroDOMString &pattern =
      args.size() == 2 ? args[1]->str(executionContext) : defaultPattern;
  XObjectPtr result(KestroTokenFragmentXNodeSet::create(executionContext.getMemoryManager()));
  auto &tokens = static_cast<KestroTokenFragmentXNodeSet &>(*result);
  if (pattern.empty()) {
    addCharacters(tokens, text);
  } else {
    const KestroDOMString::size_type length = text.length();
    const KestroDOMString::size_type size = pattern.length();
    KestroDOMString::size_type start = 0;
    KestroDOMString::size_type i = 0;
    // The bound keeps the comparison inside text. A pattern longer than text never enters the
    // loop, and the whole text becomes one token below.
    while (i + size <= length) {
      if (!KestroDOMString::equals(text.c_str() + i, size, pattern.c_str(), size)) {
        ++i;
        continue;
      }
      // For a,,b split at a comma, the match at 1 adds a and sets start to 2; the match at 2 finds
      // i equal to start and adds nothing.
      if (i > start) {
        tokens.addToken(text.c_str() + start, i - start);
      }
      // Stepping over the whole match keeps matches from overlapping: aaa split at aa leaves the
      // single token a.
      i += size;
      start = i;
    }
    if (length > start) {
      tokens.addToken(text.c_str() + start, length - start);
    }
  }
  tokens.finish();
  // The tokens are nodes that callers may keep after this value goes, as a path
  // over them does: the factory holds the value, and with it the nodes, until it
  // is reset.
  executionContext.getXObjectFactory()->holdReference(result);
  return result;
}

Function *KestroEXSLTFunctionSplit::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

const KestroDOMString &KestroEXSLTFunctionSplit::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::EXSLTFunctionAcceptsOneOrTwoArguments_1Param, u"split()");
}

} // namespace kestro
