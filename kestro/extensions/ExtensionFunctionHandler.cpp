/*
 * Stores what is declared about one extension namespace: a set of function names and three script
 * texts. Names arrive as whitespace-separated lists, which addTokens splits for both the
 * constructor and setFunctions. Later lists add to the set, whereas setScript replaces all three
 * texts at once.
 */
#include "kestro/extensions/ExtensionFunctionHandler.hpp"

#include "kestro/foundation/DOMStringHelper.hpp"

namespace kestro {

ExtensionFunctionHandler::ExtensionFunctionHandler(const KestroDOMString &namespaceURI,
                                                   MemoryManager &manager)
    : m_namespaceURI(namespaceURI, manager), m_scriptText1(manager), m_scriptText2(manager),
      m_scriptText3(manager), m_functions(manager) {}

// Fills the set through the static addTokens. A call to the virtual setFunctions from a
// constructor would not reach an override in a derived class.
ExtensionFunctionHandler::ExtensionFunctionHandler(MemoryManager &manager,
                                                   const KestroDOMString &namespaceURI,
                                                   const KestroDOMString &functionNames,
                                                   const KestroDOMString &text1,
                                                   const KestroDOMString &text2,
                                                   const KestroDOMString &text3)
    : m_namespaceURI(namespaceURI, manager), m_scriptText1(text1, manager),
      m_scriptText2(text2, manager), m_scriptText3(text3, manager), m_functions(manager) {
  addTokens(functionNames, m_functions);
}

// The copy's strings and set are built with the source's memory manager.
ExtensionFunctionHandler::ExtensionFunctionHandler(const ExtensionFunctionHandler &source)
    : m_namespaceURI(source.m_namespaceURI, source.getMemoryManager()),
      m_scriptText1(source.m_scriptText1, source.getMemoryManager()),
      m_scriptText2(source.m_scriptText2, source.getMemoryManager()),
      m_scriptText3(source.m_scriptText3, source.getMemoryManager()),
      m_firstFlag(source.m_firstFlag), m_functions(source.m_functions, source.getMemoryManager()),
      m_secondFlag(source.m_secondFlag) {}

ExtensionFunctionHandler &
ExtensionFunctionHandler::operator=(const ExtensionFunctionHandler &other) {
  // Assigning a record to itself changes nothing.
  if (this != &other) {
    m_namespaceURI = other.m_namespaceURI;
    m_scriptText1 = other.m_scriptText1;
    m_scriptText2 = other.m_scriptText2;
    m_scriptText3 = other.m_scriptText3;
    m_firstFlag = other.m_firstFlag;
    m_functions = other.m_functions;
    m_secondFlag = other.m_secondFlag;
  }
  return *this;
}

ExtensionFunctionHandler::~ExtensionFunctionHandler() = default;

// Each round skips whitespace, then takes the run of other characters as one token. For " sum max
// " the tokens are the ranges 1 to 4 and 5 to 8, end excluded; the last round finds only the
// trailing space and stops. An empty or blank list adds nothing.
void ExtensionFunctionHandler::addTokens(const KestroDOMString &names, StringSetType &set) {
  const KestroDOMString::size_type length = names.length();
  KestroDOMString::size_type i = 0;
  KestroDOMString token(set.getMemoryManager());
  while (i < length) {
    while (i < length && isXMLWhitespace(names[i])) {
      ++i;
    }
    const KestroDOMString::size_type start = i;
    while (i < length && !isXMLWhitespace(names[i])) {
      ++i;
    }
    // Reached with an empty range only at the end of the list, so no empty name enters the set.
    if (start == i) {
      break;
    }
    token.assign(names.c_str() + start, i - start);
    set.insert(token, true);
  }
}

// Names from earlier calls stay; nothing here removes one.
void ExtensionFunctionHandler::setFunctions(const KestroDOMString &names) {
  addTokens(names, m_functions);
}

void ExtensionFunctionHandler::setScript(const KestroDOMString &text1, const KestroDOMString &text2,
                                         const KestroDOMString &text3) {
  m_scriptText1 = text1;
  m_scriptText2 = text2;
  m_scriptText3 = text3;
}

bool ExtensionFunctionHandler::isFunctionAvailable(const KestroDOMString &name) const {
  return m_functions.count(name) != 0;
}

// Both arguments are ignored here; being virtual, the method can be overridden by a class that
// does answer calls.
XObjectPtr ExtensionFunctionHandler::callFunction(const KestroDOMString &,
                                                  const ArgumentVectorType &) {
  return XObjectPtr();
}

// Counts from 1 in the order setScript takes the texts. Any index other than 1 or 2 gives the
// third text, so the returned reference always names a member; it lasts no longer than the record.
const KestroDOMString &ExtensionFunctionHandler::getScriptText(int index) const {
  switch (index) {
  case 1:
    return m_scriptText1;
  case 2:
    return m_scriptText2;
  default:
    return m_scriptText3;
  }
}

} // namespace kestro
