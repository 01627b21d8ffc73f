/*
 * Turns a problem report into text on a writer: a heading looked up by source and classification,
 * the message, then a line for the source node if there is one. The two defaultFormat forms differ
 * in the location: one has XSLException lay out a line that includes it, the other prints heading,
 * separator and message in pieces. Both take the memory manager for their temporary strings from
 * the message.
 */
#include "kestro/foundation/ProblemListenerBase.hpp"

#include "kestro/dom/KestroNode.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/foundation/XSLException.hpp"

namespace kestro {

// Rows follow eSource and columns eClassification, so reordering either enum means reordering this
// table: eXSLPROCESSOR with eWARNING reads [1][1], XSLTWarning.
const KestroMessages::Codes
    ProblemListenerBase::s_messageCodes[eSourceCount][eClassificationCount] = {
        {KestroMessages::XMLMessage, KestroMessages::XMLWarning, KestroMessages::XMLError},
        {KestroMessages::XSLTMessage, KestroMessages::XSLTWarning, KestroMessages::XSLTError},
        {KestroMessages::XPathMessage, KestroMessages::XPathWarning, KestroMessages::XPathError},
};

ProblemListenerBase::~ProblemListenerBase() = default;

KestroDOMString &ProblemListenerBase::getHeading(eSource source, eClassification classification,
                                                 KestroDOMString &result) {
  // The indexes are not range-checked, so the count enumerators must not be passed: eSourceCount
  // is 3, one past the last row.
  return KestroMessageLoader::getMessage(result, s_messageCodes[source][classification]);
}

void ProblemListenerBase::writeSourceNode(ProblemListenerWriter &writer,
                                          const KestroNode *sourceNode, MemoryManager &manager) {
  if (sourceNode == nullptr) {
    return;
  }
  KestroDOMString line(manager);
  KestroMessageLoader::getMessage(line, KestroMessages::SourceTreeNode_1Param,
                                  sourceNode->getNodeName());
  writer.println(line);
}

void ProblemListenerBase::defaultFormat(ProblemListenerWriter &writer, eSource source,
                                        eClassification classification,
                                        const KestroDOMString &message, const Locator *locator,
                                        const KestroNode *sourceNode) {
  MemoryManager &manager = message.getMemoryManager();
  KestroDOMString heading(manager);
  getHeading(source, classification, heading);
  KestroDOMString line(manager);
  // The locator goes to static getters as a pointer, so a null one needs no branch here.
  const KestroDOMChar *uri = KestroLocator::getSystemId(locator);
  XSLException::defaultFormat(message.c_str(), message.length(), uri, KestroDOMString::length(uri),
                              KestroLocator::getLineNumber(locator),
                              KestroLocator::getColumnNumber(locator), heading.c_str(),
                              heading.length(), line);
  writer.println(line);
  writeSourceNode(writer, sourceNode, manager);
}

void ProblemListenerBase::defaultFormat(ProblemListenerWriter &writer, eSource source,
                                        eClassification classification,
                                        const KestroDOMString &message,
                                        const KestroNode *sourceNode) {
  MemoryManager &manager = message.getMemoryManager();
  KestroDOMString text(manager);
  writer.print(getHeading(source, classification, text));
  // The heading has to be printed before this assignment, which reuses its string for the
  // separator. Only the final println ends the line, giving for example "XSLT error: " followed by
  // the message.
  text.assign(u": ");
  writer.print(text);
  writer.println(message);
  writeSourceNode(writer, sourceNode, manager);
}

} // namespace kestro
