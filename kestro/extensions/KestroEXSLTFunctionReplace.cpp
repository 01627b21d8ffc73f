/*
 * Builds a new string from the first argument in one left-to-right pass, swapping matched search
 * strings for their replacements. The second and third arguments are first flattened into two
 * lists of strings, and an index into one pairs with the same index in the other. At each position
 * the scan either takes one search string or keeps one code unit, then appends the resulting
 * piece. Appended text is not scanned again, so a replacement that contains a search string cannot
 * cause a loop.
 */
#include "kestro/extensions/KestroEXSLTFunctionReplace.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/foundation/KestroVector.hpp"
#include "kestro/foundation/KestroXPathException.hpp"
#include "kestro/xpath/FunctionResults.hpp"
#include "kestro/xpath/NodeRefListBase.hpp"

namespace kestro {

using namespace functionresults;

namespace {

constexpr KestroDOMChar s_tooLongText[] =
    u"The function 'replace()' would make more than 16777216 characters.";

using StringListType = KestroVector<KestroDOMString>;

// The strings of an argument: a node-set's string values in order, or the one
// string form of any other value.
void stringsOf(XPathExecutionContext &executionContext, const XObjectPtr &value,
               StringListType &strings) {
  MemoryManager &manager = strings.getMemoryManager();
  if (value->getType() != XObject::eTypeNodeSet) {
    strings.push_back(KestroDOMString(value->str(executionContext), manager));
    return;
  }
  const NodeRefListBase &nodes = value->nodeset();
  for (NodeRefListBase::size_type i = 0; i < nodes.getLength(); ++i) {
    KestroDOMString text(manager);
    XObject::string(*nodes.item(i), executionContext, text);
    strings.push_back(std::move(text));
  }
}

} // namespace

static_assert(KestroEXSLTFunctionReplace::s_maxLength == 16777216, "the message names the limit");

XObjectPtr KestroEXSLTFunctionReplace::execute(XPathExecutionContext &executionContext,
                                               KestroNode *context,
                                               const XObjectArgVectorType &args,
                                               const Locator *locator) const {
  if (args.size() != 3) {
    generalError(executionContext, context, locator);
  }
  MemoryManager &manager = executionContext.getMemoryManager();
  const KestroDOMString &text = args[0]->str(executionContext);
  StringListType searches(manager);
  StringListType replacements(manager);
  stringsOf(executionContext, args[1], searches);
  stringsOf(executionContext, args[2], replacements);

  XPathExecutionContext::GetCachedString result(executionContext);
  KestroDOMString &replaced = result.get();
  const KestroDOMString::size_type length = text.length();
  KestroDOMString::size_type i = 0;
  // With searches ab and abc and replacements 1 and 2, the text abcab becomes 21: abc wins at 0, i
  // moves to 3, then ab matches.
  while (i < length) {
    // The longest search string that matches here; the first of equal ones.
    std::size_t best = searches.size();
    for (std::size_t k = 0; k < searches.size(); ++k) {
      const KestroDOMString &search = searches[k];
      // An empty search string would match without moving i, and the loop would not end. length -
      // i cannot wrap because i < length here, and the test keeps the comparison inside text. The
      // <= leaves the earlier of two equally long strings in place.
      if (search.empty() || search.length() > length - i ||
          (best != searches.size() && search.length() <= searches[best].length())) {
        continue;
      }
      if (KestroDOMString::equals(text.c_str() + i, search.length(), search.c_str(),
                                  search.length())) {
        best = k;
      }
    }
    const KestroDOMChar *piece = text.c_str() + i;
    KestroDOMString::size_type pieceLength = 1;
    if (best != searches.size()) {
      // A matched search string with no partner in replacements gets a length of 0, so nothing is
      // appended while i still skips the match.
      piece = best < replacements.size() ? replacements[best].c_str() : piece;
      pieceLength = best < replacements.size() ? replacements[best].length() : 0;
      i += searches[best].length();
    } else {
      ++i;
    }
    // Written as a subtraction so that it cannot overflow: the test runs before each append, so
    // replaced never exceeds s_maxLength. With 16777210 characters held, a piece of 6 fits and one
    // of 7 fails.
    if (pieceLength > s_maxLength - replaced.length()) {
      const KestroDOMString message(s_tooLongText, manager);
      executionContext.problem(ProblemListenerBase::eXPATH, ProblemListenerBase::eERROR, message,
                               locator, context);
      throw KestroXPathException(message, manager, locator);
    }
    replaced.append(piece, pieceLength);
  }
  return takeString(executionContext, result);
}

Function *KestroEXSLTFunctionReplace::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

const KestroDOMString &KestroEXSLTFunctionReplace::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::FunctionRequiresThreeArguments_1Param, u"replace()");
}

} // namespace kestro
