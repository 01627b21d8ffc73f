// The outside world of a stand-alone XPath evaluation.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/KestroLocator.hpp"
#include "kestro/foundation/KestroVector.hpp"
#include "kestro/foundation/ProblemListenerBase.hpp"

namespace tovra {
class ErrorHandler;
}

namespace kestro {

class KestroDocument;
class KestroNode;
class PrintWriter;
class XObjectPtr;
class XPathExecutionContext;

/// Documents by URI, extension functions and problem reporting for an execution
/// context. A problem of classification error reported here does not return.
class XPathEnvSupport : public ProblemListenerBase {
public:
  using XObjectArgVectorType = KestroVector<XObjectPtr>;
  using ErrorHandler = tovra::ErrorHandler;

  ~XPathEnvSupport() override;

  virtual KestroDocument *parseXML(MemoryManager &manager, const KestroDOMString &urlString,
                                   const KestroDOMString &base,
                                   ErrorHandler *errorHandler = nullptr) = 0;

  virtual KestroDocument *getSourceDocument(const KestroDOMString &uri) const = 0;
  virtual void setSourceDocument(const KestroDOMString &uri, KestroDocument *document) = 0;
  virtual const KestroDOMString &findURIFromDoc(const KestroDocument *document) const = 0;

  virtual bool elementAvailable(const KestroDOMString &theNamespace,
                                const KestroDOMString &elementName) const = 0;
  virtual bool functionAvailable(const KestroDOMString &theNamespace,
                                 const KestroDOMString &functionName) const = 0;

  virtual XObjectPtr extFunction(XPathExecutionContext &executionContext,
                                 const KestroDOMString &theNamespace,
                                 const KestroDOMString &functionName, KestroNode *context,
                                 const XObjectArgVectorType &args,
                                 const Locator *locator) const = 0;

  virtual void reset() = 0;

  /// The writer that reports are printed to; null prints nothing.
  virtual void setPrintWriter(PrintWriter *writer) = 0;

protected:
  XPathEnvSupport() = default;
  XPathEnvSupport(const XPathEnvSupport &) = default;
  XPathEnvSupport &operator=(const XPathEnvSupport &) = default;
};

} // namespace kestro
