/*
 * Passes reports to the inherited static formatters when a writer is set and drops them otherwise.
 * Both problem overloads test the pointer at the time of the call, so setPrintWriter takes effect
 * from the next report. The element-name form is static and bypasses that pointer: its caller
 * supplies the writer and the location.
 */
#include "kestro/foundation/ProblemListenerDefault.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/foundation/XSLException.hpp"

namespace kestro {

ProblemListenerDefault::ProblemListenerDefault(MemoryManager &manager,
                                               ProblemListenerWriter *writer)
    : m_memoryManager(&manager), m_printWriter(writer) {}

ProblemListenerDefault::~ProblemListenerDefault() = default;

void ProblemListenerDefault::problem(eSource source, eClassification classification,
                                     const KestroDOMString &message, const KestroNode *sourceNode) {
  if (m_printWriter != nullptr) {
    defaultFormat(*m_printWriter, source, classification, message, sourceNode);
  }
}

void ProblemListenerDefault::problem(eSource source, eClassification classification,
                                     const KestroDOMString &message, const Locator *locator,
                                     const KestroNode *sourceNode) {
  if (m_printWriter != nullptr) {
    defaultFormat(*m_printWriter, source, classification, message, locator, sourceNode);
  }
}

void ProblemListenerDefault::setPrintWriter(ProblemListenerWriter *writer) {
  // Only the pointer changes; the previous writer is neither flushed nor deleted here.
  m_printWriter = writer;
}

void ProblemListenerDefault::defaultFormatForElementName(
    ProblemListenerWriter &writer, eSource source, eClassification classification,
    const KestroNode *sourceNode, const KestroDOMString *styleNodeName,
    const KestroDOMString &message, const KestroDOMChar *uri, tovra::XMLFileLoc lineNumber,
    tovra::XMLFileLoc columnNumber) {
  // A static function has no m_memoryManager to use, so the temporaries draw on the message's
  // manager.
  MemoryManager &manager = message.getMemoryManager();
  KestroDOMString heading(manager);
  getHeading(source, classification, heading);
  KestroDOMString line(manager);
  XSLException::defaultFormat(message.c_str(), uri, lineNumber, columnNumber, heading.c_str(),
                              line);
  writer.println(line);
  if (styleNodeName != nullptr) {
    // The report line must already be written, because the style node text goes into the same
    // string.
    KestroMessageLoader::getMessage(line, KestroMessages::StyleTreeNode_1Param, *styleNodeName);
    writer.println(line);
  }
  writeSourceNode(writer, sourceNode, manager);
}

} // namespace kestro
