// The class through which a host program transforms documents.
#pragma once

#include "kestro/api/KestroCAPIDefinitions.h"
#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/KestroMemMgrs.hpp"
#include "kestro/xpath/XObjectPtr.hpp"

#include <cstddef>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tovra {
class EntityResolver;
class ErrorHandler;
class XMLEntityResolver;
} // namespace tovra

namespace kestro {

class Function;
class KestroCompiledStylesheet;
class KestroDocumentBuilder;
class KestroNode;
class KestroParsedSource;
class ProblemListener;
class StylesheetExecutionContextDefault;
class TraceListener;
class XObjectFactory;
class XObjectFactoryDefault;
class XSLTInputSource;
class XSLTResultTarget;

/// Transforms source documents with stylesheets, to result targets or to a host's
/// callbacks; compiles stylesheets and parses sources once for reuse; keeps top-level
/// parameters, extension functions, trace listeners, parser and serializer options from
/// one transform to the next; and keeps the text of the last failure.
///
/// Every operation that can fail returns 0 or a code and never throws for a failure of
/// the transform: -1 a library error (stylesheet, XPath, processor, output), -2 a parse
/// error reported by the XML parser, -3 another parser failure, -4 a DOM exception. The
/// text of the failure is getLastError() (local code page, UTF-8), cleared at the start of
/// each transform, compile and parse.
///
/// Ownership: compiled stylesheets, parsed sources and document builders made here belong
/// to the transformer until destroyed through it, or until it dies. Resolvers, handlers,
/// listeners and streams set here are borrowed. One transformer serves one thread at a
/// time; different transformers may run on different threads. initialize() must run once
/// before the first transformer is made and terminate() after the last one is gone.
class KestroTransformer {
public:
  using OutputCallback = KestroOutputHandlerType;
  using FlushCallback = KestroFlushHandlerType;

  /// Whether the HTML serializer escapes non-ASCII characters in URL attributes.
  enum eEscapeURLs { eEscapeURLsDefault = 0, eEscapeURLsNo = 1, eEscapeURLsYes = 2 };
  /// Whether the HTML serializer leaves out the META tag naming the encoding.
  enum eOmitMETATag { eOmitMETATagDefault = 0, eOmitMETATagNo = 1, eOmitMETATagYes = 2 };

  /// Starts every subsystem and installs the built-in extension functions process-wide.
  /// The parser library must be started already. Counted: each call is undone by one
  /// terminate(). Throws when start-up fails, leaving nothing half started.
  static void initialize(MemoryManager &manager = KestroMemMgrs::getDefaultTovraMemMgr());
  static void terminate();

  /// Functions for every transformer of the process. Never while a transform runs.
  static void installExternalFunctionGlobal(const KestroDOMString &theNamespace,
                                            const KestroDOMString &functionName,
                                            const Function &function);
  static void uninstallExternalFunctionGlobal(const KestroDOMString &theNamespace,
                                              const KestroDOMString &functionName);

  explicit KestroTransformer(MemoryManager &manager = KestroMemMgrs::getDefaultTovraMemMgr());
  ~KestroTransformer();

  KestroTransformer(const KestroTransformer &) = delete;
  KestroTransformer &operator=(const KestroTransformer &) = delete;

  // --- transforms --------------------------------------------------------------------------

  int transform(const XSLTInputSource &source, const XSLTInputSource &stylesheet,
                const XSLTResultTarget &target);
  int transform(const XSLTInputSource &source, const KestroCompiledStylesheet *stylesheet,
                const XSLTResultTarget &target);
  /// The stylesheet comes from the source's xml-stylesheet processing instruction.
  int transform(const XSLTInputSource &source, const XSLTResultTarget &target);
  int transform(const KestroParsedSource &source, const KestroCompiledStylesheet *stylesheet,
                const XSLTResultTarget &target);
  int transform(const KestroParsedSource &source, const XSLTInputSource &stylesheet,
                const XSLTResultTarget &target);
  int transform(const KestroParsedSource &source, const XSLTResultTarget &target);

  /// The result bytes go to `outputCallback`; the flush callback may be null. A callback
  /// that accepts fewer bytes than offered fails the transform.
  int transform(const XSLTInputSource &source, const XSLTInputSource &stylesheet, void *handle,
                OutputCallback outputCallback, FlushCallback flushCallback = nullptr);
  int transform(const KestroParsedSource &source, const KestroCompiledStylesheet *stylesheet,
                void *handle, OutputCallback outputCallback, FlushCallback flushCallback = nullptr);
  int transform(const XSLTInputSource &source, void *handle, OutputCallback outputCallback,
                FlushCallback flushCallback = nullptr);

  // --- compiled stylesheets and parsed sources -------------------------------------------

  int compileStylesheet(const XSLTInputSource &stylesheet, const KestroCompiledStylesheet *&result);
  /// -1 and "An invalid compiled stylesheet was provided." for a pointer not made here.
  int destroyStylesheet(const KestroCompiledStylesheet *stylesheet);
  /// `useTovraDOM` parses into the parser library's DOM instead of the source tree.
  int parseSource(const XSLTInputSource &source, const KestroParsedSource *&result,
                  bool useTovraDOM = false);
  /// -1 and "An invalid parsed source was provided." for a pointer not made here.
  int destroyParsedSource(const KestroParsedSource *source);
  /// A builder the host fills with parse events; afterwards a parsed source of this
  /// transformer.
  KestroDocumentBuilder *createDocumentBuilder(const KestroDOMString &uri);
  void destroyDocumentBuilder(KestroDocumentBuilder *builder);

  // --- top-level parameters ----------------------------------------------------------------
  // A name is a QName, resolved against the stylesheet's namespace declarations when the
  // transform starts. An expression is evaluated then as XPath; it wins over a value set
  // under the same name.

  void setStylesheetParam(const KestroDOMString &name, const KestroDOMString &expression);
  void setStylesheetParam(const char *name, const char *expression);
  void setStylesheetParam(const KestroDOMString &name, XObjectPtr value);
  void setStylesheetParam(const char *name, XObjectPtr value);
  void setStylesheetParam(const KestroDOMString &name, double number);
  void setStylesheetParam(const char *name, double number);
  void setStylesheetParam(const KestroDOMString &name, KestroNode *node);
  void setStylesheetParam(const char *name, KestroNode *node);
  void clearStylesheetParams();

  // --- extension functions for this transformer only -------------------------------------

  void installExternalFunction(const KestroDOMString &theNamespace,
                               const KestroDOMString &functionName, const Function &function);
  void uninstallExternalFunction(const KestroDOMString &theNamespace,
                                 const KestroDOMString &functionName);

  // --- trace listeners (borrowed) ----------------------------------------------------------

  void addTraceListener(TraceListener *listener);
  bool removeTraceListener(TraceListener *listener);
  void removeTraceListeners();

  // --- environment variables `system-property` may read ------------------------------------

  /// Unprefixed `system-property` names read the process environment only when listed
  /// here; every other name gives the empty string. Empty by default.
  void setAllowedEnvironmentVariables(const std::vector<std::string> &names);
  const std::vector<std::string> &getAllowedEnvironmentVariables() const {
    return m_allowedEnvironmentVariables;
  }

  // --- limits on one transform --------------------------------------------------------------

  /// A transform that takes more than `count` steps (template bodies and instruction
  /// contents run, nodes copied) ends with an error; 0, the default, sets no limit.
  void setMaxSteps(std::size_t count);
  /// A transform that builds a string, or writes a text, longer than `length`
  /// characters ends with an error; 0, the default, sets no limit.
  void setMaxStringLength(std::size_t length);

  // --- further result documents (exsl:document) --------------------------------------------

  /// Where the main result lives, for resolving and confining the further result documents
  /// a stylesheet writes. By default the result target's file name, or the current
  /// directory when the result goes to a stream, a writer or a handler; a host that writes
  /// the main result itself (through a temporary file, say) names its real place here.
  void setMainResultLocation(const std::string &path) { m_mainResultLocation = path; }
  /// The directory further result documents must stay inside; empty for the main
  /// result's own directory.
  void setFurtherResultDirectory(const std::string &directory) {
    m_furtherResultDirectory = directory;
  }

  // --- options -------------------------------------------------------------------------------

  bool getUseValidation() const { return m_useValidation; }
  void setUseValidation(bool flag) { m_useValidation = flag; }
  tovra::EntityResolver *getEntityResolver() const { return m_entityResolver; }
  /// Setting one entity resolver clears the other.
  void setEntityResolver(tovra::EntityResolver *resolver);
  tovra::XMLEntityResolver *getXMLEntityResolver() const { return m_xmlEntityResolver; }
  void setXMLEntityResolver(tovra::XMLEntityResolver *resolver);
  tovra::ErrorHandler *getErrorHandler() const { return m_errorHandler; }
  void setErrorHandler(tovra::ErrorHandler *handler) { m_errorHandler = handler; }
  /// Null when empty.
  const KestroDOMChar *getExternalSchemaLocation() const;
  void setExternalSchemaLocation(const KestroDOMChar *location);
  const KestroDOMChar *getExternalNoNamespaceSchemaLocation() const;
  void setExternalNoNamespaceSchemaLocation(const KestroDOMChar *location);
  bool getPoolAllTextNodes() const { return m_poolAllTextNodes; }
  void setPoolAllTextNodes(bool flag) { m_poolAllTextNodes = flag; }
  /// The host's listener; null makes the transformer use its own.
  ProblemListener *getProblemListener() const { return m_problemListener; }
  void setProblemListener(ProblemListener *listener) { m_problemListener = listener; }
  std::ostream *getErrorStream() const { return m_errorStream; }
  void setErrorStream(std::ostream *stream) { m_errorStream = stream; }
  /// Where messages and warnings go (the standard error stream by default); null drops them.
  std::ostream *getWarningStream() const { return m_warningStream; }
  void setWarningStream(std::ostream *stream) { m_warningStream = stream; }
  /// The encoding of results whose target names none.
  const KestroDOMString &getOutputEncoding() const { return m_outputEncoding; }
  void setOutputEncoding(const KestroDOMString &encoding) { m_outputEncoding = encoding; }
  int getIndent() const;
  void setIndent(int indentAmount);
  eEscapeURLs getEscapeURLs() const;
  void setEscapeURLs(eEscapeURLs value);
  eOmitMETATag getOmitMETATag() const;
  void setOmitMETATag(eOmitMETATag value);

  /// The text of the last failure, zero-terminated; never null.
  const char *getLastError() const { return m_errorMessage.data(); }
  /// Makes values for setStylesheetParam; they live until clearStylesheetParams.
  XObjectFactory &getXObjectFactory() const;

  MemoryManager &getMemoryManager() const { return m_memoryManager; }

private:
  struct ParamPair {
    KestroDOMString expression;
    XObjectPtr value;
  };
  using ParamMapType = std::map<std::u16string, ParamPair>;
  using FunctionKey = std::pair<std::u16string, std::u16string>;
  using FunctionMapType = std::map<FunctionKey, Function *>;

  int doTransform(const KestroParsedSource &source, const KestroCompiledStylesheet *compiled,
                  const XSLTInputSource *stylesheetSource, const XSLTResultTarget &target);
  int doTransformToCallbacks(const KestroParsedSource &source,
                             const KestroCompiledStylesheet *compiled,
                             const XSLTInputSource *stylesheetSource, void *handle,
                             OutputCallback outputCallback, FlushCallback flushCallback);
  /// Parses `source`, runs `run` over it and destroys the parsed source again.
  template <class Run> int withParsedSource(const XSLTInputSource &source, Run run);

  ParamPair &paramFor(const KestroDOMString &name);
  KestroDOMString fromLocal(const char *text) const;
  void setError(const KestroDOMString &text);
  void clearError();

  MemoryManager &m_memoryManager;
  std::vector<KestroCompiledStylesheet *> m_compiledStylesheets;
  std::vector<KestroParsedSource *> m_parsedSources;
  ParamMapType m_stylesheetParams;
  FunctionMapType m_externalFunctions;
  std::vector<TraceListener *> m_traceListeners;
  std::vector<char> m_errorMessage;
  bool m_useValidation = false;
  tovra::EntityResolver *m_entityResolver = nullptr;
  tovra::XMLEntityResolver *m_xmlEntityResolver = nullptr;
  tovra::ErrorHandler *m_errorHandler = nullptr;
  KestroDOMString m_externalSchemaLocation;
  KestroDOMString m_externalNoNamespaceSchemaLocation;
  ProblemListener *m_problemListener = nullptr;
  std::ostream *m_errorStream = nullptr;
  std::ostream *m_warningStream;
  KestroDOMString m_outputEncoding;
  bool m_poolAllTextNodes = false;
  std::vector<std::string> m_allowedEnvironmentVariables;
  std::string m_mainResultLocation;
  std::string m_furtherResultDirectory;
  std::unique_ptr<XObjectFactoryDefault> m_topLevelFactory;
  std::unique_ptr<StylesheetExecutionContextDefault> m_executionContext;
};

} // namespace kestro
