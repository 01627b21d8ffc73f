// The environment of XPath evaluation during a transform.
#pragma once

#include "kestro/xpath/XPathEnvSupportDefault.hpp"

namespace kestro {

class XSLTProcessor;

/// The XPath environment of a transform: documents by URI and extension functions as
/// for stand-alone evaluation, with problems forwarded to the processor (so that
/// errors throw through it) and documents parsed through the processor's parser
/// liaison. The processor is borrowed and may be null (then everything is as for the
/// stand-alone environment).
class XSLTProcessorEnvSupportDefault : public XPathEnvSupportDefault {
public:
  explicit XSLTProcessorEnvSupportDefault(MemoryManager &manager = KestroMemMgrs::getDefault(),
                                          XSLTProcessor *processor = nullptr);
  ~XSLTProcessorEnvSupportDefault() override;

  XSLTProcessor *getProcessor() const { return m_processor; }
  void setProcessor(XSLTProcessor *processor) { m_processor = processor; }

  void problem(eSource source, eClassification classification, const KestroDOMString &message,
               const KestroNode *sourceNode) override;
  void problem(eSource source, eClassification classification, const KestroDOMString &message,
               const Locator *locator, const KestroNode *sourceNode) override;

  KestroDocument *parseXML(MemoryManager &manager, const KestroDOMString &urlString,
                           const KestroDOMString &base,
                           ErrorHandler *errorHandler = nullptr) override;

private:
  XSLTProcessor *m_processor;
};

} // namespace kestro
