/*
 * Walks from the context node towards the root until an element carries xml:lang, then compares
 * that value with the argument, ignoring ASCII case. The attribute's local name is a shared string
 * built in static storage by the first initialize() and destroyed by the matching last
 * terminate(). Evaluation reads that string only while the count is above zero and otherwise uses
 * a local one.
 */
#include "kestro/xpath/FunctionLang.hpp"

#include "kestro/dom/KestroAttr.hpp"
#include "kestro/dom/KestroElement.hpp"
#include "kestro/dom/KestroNamedNodeMap.hpp"
#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/xpath/FunctionResults.hpp"

#include <new>

namespace kestro {

namespace {

// Raw storage, so that the string's lifetime follows the count below and not static construction
// and destruction.
alignas(KestroDOMString) unsigned char s_attributeNameStorage[sizeof(KestroDOMString)];
int s_initCount = 0;

// An attribute has no parent node in the DOM, so the walk goes on through its owner element.
KestroNode *parentOf(const KestroNode &node) {
  if (node.getNodeType() == KestroNode::ATTRIBUTE_NODE) {
    return static_cast<const KestroAttr &>(node).getOwnerElement();
  }
  return node.getParentNode();
}

bool languageMatches(const KestroDOMString &language, const KestroDOMString &wanted,
                     MemoryManager &manager) {
  // A shorter language can neither equal wanted nor extend it, so the lowered copies are not made.
  if (language.length() < wanted.length()) {
    return false;
  }
  KestroDOMString lowerLanguage(manager);
  KestroDOMString lowerWanted(manager);
  toLowerCaseASCII(language, lowerLanguage);
  toLowerCaseASCII(wanted, lowerWanted);
  if (!startsWith(lowerLanguage, lowerWanted)) {
    return false;
  }
  // A prefix must end at a whole subtag: for "en", "en-US" has a hyphen at index 2 and matches,
  // while "eng" has a "g" there and does not. The index is valid because a longer language is all
  // that remains once the lengths differ.
  return lowerLanguage.length() == lowerWanted.length() ||
         lowerLanguage[lowerWanted.length()] == 0x2D;
}

} // namespace

// Binding the reference does not read the string, which exists only between initialize() and
// terminate().
const KestroDOMString &FunctionLang::s_attributeName =
    *reinterpret_cast<const KestroDOMString *>(s_attributeNameStorage);

void FunctionLang::initialize(MemoryManager &manager) {
  if (s_initCount++ == 0) {
    new (s_attributeNameStorage) KestroDOMString(u"lang", manager);
  }
}

void FunctionLang::terminate() {
  // A surplus terminate() is ignored, so the count never drops below zero.
  if (s_initCount > 0 && --s_initCount == 0) {
    reinterpret_cast<KestroDOMString *>(s_attributeNameStorage)->~KestroDOMString();
  }
}

XObjectPtr FunctionLang::execute(XPathExecutionContext &executionContext, KestroNode *context,
                                 XObjectPtr arg1, const Locator *) const {
  const KestroDOMString &wanted = arg1->str(executionContext);
  // Callers that never initialised the XPath statics still get an answer.
  const KestroDOMString fallbackName(s_initCount > 0 ? u"" : u"lang",
                                     executionContext.getMemoryManager());
  const KestroDOMString &localName = s_initCount > 0 ? s_attributeName : fallbackName;
  bool result = false;
  // The nearest xml:lang decides, even an empty one: an inner xml:lang="" says the
  // language is unknown there, whatever an outer element declares.
  for (const KestroNode *node = context; node != nullptr; node = parentOf(*node)) {
    // Other node types carry no xml:lang, but the walk still climbs past them to their ancestors.
    if (node->getNodeType() != KestroNode::ELEMENT_NODE) {
      continue;
    }
    const KestroNamedNodeMap *attributes = node->getAttributes();
    if (attributes == nullptr) {
      continue;
    }
    const KestroNode *attribute =
        attributes->getNamedItemNS(DOMServices::s_XMLNamespaceURI, localName);
    if (attribute == nullptr) {
      continue;
    }
    result =
        languageMatches(attribute->getNodeValue(), wanted, executionContext.getMemoryManager());
    break;
  }
  return functionresults::factoryOf(executionContext).createBoolean(result);
}

Function *FunctionLang::clone(MemoryManager &manager) const { return cloneAs(*this, manager); }

const KestroDOMString &FunctionLang::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(result, KestroMessages::FunctionAcceptsOneArgument_1Param,
                                         u"lang()");
}

} // namespace kestro
