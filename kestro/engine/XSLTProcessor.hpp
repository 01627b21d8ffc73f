// The processor interface: what drives a transformation.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/ProblemListenerBase.hpp"
#include "kestro/xpath/XObjectPtr.hpp"

namespace kestro {

class FormatterListener;
class KestroNode;
class PrintWriter;
class StylesheetConstructionContext;
class StylesheetExecutionContext;
class StylesheetRoot;
class TraceListener;
class XMLParserLiaison;
class XSLTInputSource;
class XSLTResultTarget;

/// Runs transformations and compiles stylesheets. XSLTEngineImpl is the one
/// implementation; the environment support and the facade see it through this
/// interface. Problems of classification error throw XSLTProcessorException after
/// the problem listener has seen them.
class XSLTProcessor : public ProblemListenerBase {
public:
  ~XSLTProcessor() override;

  /// Transforms with the stylesheet root already set on the execution context.
  virtual void process(const XSLTInputSource &sourceInput, XSLTResultTarget &resultTarget,
                       StylesheetExecutionContext &executionContext) = 0;
  /// Compiles the stylesheet input (or follows the source's xml-stylesheet
  /// instruction when there is none) and transforms with it.
  virtual void process(const XSLTInputSource &sourceInput, const XSLTInputSource &stylesheetInput,
                       XSLTResultTarget &resultTarget,
                       StylesheetConstructionContext &constructionContext,
                       StylesheetExecutionContext &executionContext) = 0;

  virtual StylesheetRoot *processStylesheet(const KestroDOMString &uri,
                                            StylesheetConstructionContext &constructionContext) = 0;
  virtual StylesheetRoot *processStylesheet(const XSLTInputSource &stylesheetInput,
                                            StylesheetConstructionContext &constructionContext) = 0;

  virtual void reset() = 0;
  virtual KestroNode *getSourceTreeFromInput(const XSLTInputSource &inputSource) = 0;
  virtual const StylesheetRoot *getStylesheetRoot() const = 0;
  virtual void setStylesheetRoot(const StylesheetRoot *root) = 0;
  virtual void setExecutionContext(StylesheetExecutionContext *context) = 0;
  virtual void resolveTopLevelParams(StylesheetExecutionContext &executionContext) = 0;
  virtual XMLParserLiaison &getXMLParserLiaison() const = 0;
  virtual void getUniqueNamespaceValue(KestroDOMString &result) = 0;

  virtual void setStylesheetParam(const KestroDOMString &name,
                                  const KestroDOMString &expression) = 0;
  virtual void setStylesheetParam(const KestroDOMString &name, XObjectPtr value) = 0;
  virtual void clearStylesheetParams() = 0;

  virtual FormatterListener *getFormatterListener() const = 0;
  virtual void setFormatterListener(FormatterListener *listener) = 0;

  virtual std::size_t getTraceListeners() const = 0;
  virtual void addTraceListener(TraceListener *listener) = 0;
  virtual void removeTraceListener(TraceListener *listener) = 0;
  virtual bool getTraceSelects() const = 0;
  virtual void setTraceSelects(bool value) = 0;

  virtual void setQuietConflictWarnings(bool value) = 0;
  virtual void setDiagnosticsOutput(PrintWriter *writer) = 0;

protected:
  XSLTProcessor() = default;
};

} // namespace kestro
