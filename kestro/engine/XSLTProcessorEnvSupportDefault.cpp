/*
 * Sends the problems of XPath evaluation to the processor when one is set, and to the stand-alone
 * base class when none is. Document requests are answered from the documents already registered
 * before the base class is asked to parse. The processor can be changed between calls, so each
 * method tests the pointer anew.
 */
#include "kestro/engine/XSLTProcessorEnvSupportDefault.hpp"

#include "kestro/engine/XSLTEngineImpl.hpp"
#include "kestro/engine/XSLTInputSource.hpp"
#include "kestro/parser/XMLParserLiaison.hpp"

namespace kestro {

// The processor is kept as a bare pointer: it has to outlive its use here, or be replaced through
// setProcessor().
XSLTProcessorEnvSupportDefault::XSLTProcessorEnvSupportDefault(MemoryManager &manager,
                                                               XSLTProcessor *processor)
    : XPathEnvSupportDefault(manager), m_processor(processor) {}

XSLTProcessorEnvSupportDefault::~XSLTProcessorEnvSupportDefault() = default;

void XSLTProcessorEnvSupportDefault::problem(eSource source, eClassification classification,
                                             const KestroDOMString &message,
                                             const KestroNode *sourceNode) {
  if (m_processor == nullptr) {
    XPathEnvSupportDefault::problem(source, classification, message, sourceNode);
    // Returning here keeps a problem from being reported twice and the null pointer from being
    // used.
    return;
  }
  m_processor->problem(source, classification, message, sourceNode);
}

void XSLTProcessorEnvSupportDefault::problem(eSource source, eClassification classification,
                                             const KestroDOMString &message,
                                             const Locator *locator,
                                             const KestroNode *sourceNode) {
  if (m_processor == nullptr) {
    XPathEnvSupportDefault::problem(source, classification, message, locator, sourceNode);
    return;
  }
  m_processor->problem(source, classification, message, locator, sourceNode);
}

KestroDocument *XSLTProcessorEnvSupportDefault::parseXML(MemoryManager &manager,
                                                         const KestroDOMString &urlString,
                                                         const KestroDOMString &base,
                                                         ErrorHandler *errorHandler) {
  if (m_processor == nullptr) {
    return XPathEnvSupportDefault::parseXML(manager, urlString, base, errorHandler);
  }
  // Documents are loaded by the document() function's own machinery; this
  // environment only answers those already registered.
  KestroDocument *known = getSourceDocument(urlString);
  // The lookup goes by urlString just as it was passed; base matters only once the request falls
  // through to the base class.
  if (known != nullptr) {
    return known;
  }
  return XPathEnvSupportDefault::parseXML(manager, urlString, base, errorHandler);
}

} // namespace kestro
