/*
 * Runs transforms, compiles stylesheets and parses sources for a host, turning the known kinds of
 * exception into negative codes and a stored message. The transform overloads narrow down to
 * doTransform: those given an unparsed input go through withParsedSource first, those given
 * callbacks through doTransformToCallbacks. Each doTransform call builds its own engine and
 * factories but shares the execution context, parameters and options kept in the transformer.
 * Compiled stylesheets and parsed sources sit in lists that own them until they are destroyed
 * singly or with the transformer. Overloads that name no stylesheet need initialize to have run.
 */
#include "kestro/api/KestroTransformer.hpp"

#include "kestro/api/KestroCompiledStylesheetDefault.hpp"
#include "kestro/api/KestroDefaultDocumentBuilder.hpp"
#include "kestro/api/KestroDefaultParsedSource.hpp"
#include "kestro/api/KestroParsedSourceHelper.hpp"
#include "kestro/api/KestroTransformerOutputStream.hpp"
#include "kestro/api/KestroTransformerProblemListener.hpp"
#include "kestro/api/TovraDOMParsedSource.hpp"
#include "kestro/dom/DOMSupport.hpp"
#include "kestro/dom/KestroDocument.hpp"
#include "kestro/dom/KestroSourceTreeDOMSupport.hpp"
#include "kestro/dom/KestroSourceTreeParserLiaison.hpp"
#include "kestro/engine/StylesheetExecutionContextDefault.hpp"
#include "kestro/engine/XSLTEngineImpl.hpp"
#include "kestro/engine/XSLTInit.hpp"
#include "kestro/engine/XSLTInputSource.hpp"
#include "kestro/engine/XSLTProcessorEnvSupportDefault.hpp"
#include "kestro/engine/XSLTResultTarget.hpp"
#include "kestro/extensions/KestroEXSLTCommonFunctionsInstaller.hpp"
#include "kestro/extensions/KestroEXSLTDateTimeFunctionsInstaller.hpp"
#include "kestro/extensions/KestroEXSLTDynamicFunctionsInstaller.hpp"
#include "kestro/extensions/KestroEXSLTElements.hpp"
#include "kestro/extensions/KestroEXSLTMathFunctionsInstaller.hpp"
#include "kestro/extensions/KestroEXSLTSetFunctionsInstaller.hpp"
#include "kestro/extensions/KestroEXSLTStringFunctionsInstaller.hpp"
#include "kestro/extensions/KestroExtensionsInstaller.hpp"
#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/foundation/KestroDOMException.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/foundation/XSLException.hpp"
#include "kestro/parser/XMLParserLiaison.hpp"
#include "kestro/serializer/DOMStringPrintWriter.hpp"
#include "kestro/serializer/KestroOutputStreamPrintWriter.hpp"
#include "kestro/stylesheet/StylesheetConstructionContextDefault.hpp"
#include "kestro/xpath/Function.hpp"
#include "kestro/xpath/XObjectFactoryDefault.hpp"
#include "kestro/xpath/XPathEnvSupportDefault.hpp"
#include "kestro/xpath/XPathFactoryBlock.hpp"
#include "tovra/sax/SAXException.hpp"
#include "tovra/sax/SAXParseException.hpp"
#include "tovra/util/XMLException.hpp"

#include <algorithm>
#include <iostream>

namespace kestro {

namespace {

// Process-wide state; `s_initCount` counts initialize() calls not yet undone.
XSLTInit *s_xsltInit = nullptr;
// Stands for "no stylesheet named" in the overloads that take only a source. It is null before the
// first initialize and after the last terminate, and they report NoStylesheet then.
XSLTInputSource *s_emptyInputSource = nullptr;
// The manager of the initialize call that did the work, kept because terminate must uninstall the
// extensions with the same one.
MemoryManager *s_initManager = nullptr;
unsigned long s_initCount = 0;

enum {
  eValueBlockSize = 10,
  eNodeSetProxyBlockSize = 5,
  eXPathBlockSize = 20,
};

// The extension modules, in the order they are installed; uninstalled in the same order.
void installExtensions(MemoryManager &manager, bool install) {
  if (install) {
    KestroExtensionsInstaller::installGlobal(manager);
    KestroEXSLTCommonFunctionsInstaller::installGlobal(manager);
    KestroEXSLTDynamicFunctionsInstaller::installGlobal(manager);
    KestroEXSLTMathFunctionsInstaller::installGlobal(manager);
    KestroEXSLTSetFunctionsInstaller::installGlobal(manager);
    KestroEXSLTStringFunctionsInstaller::installGlobal(manager);
    KestroEXSLTDateTimeFunctionsInstaller::installGlobal(manager);
    KestroEXSLTElements::installGlobal();
  } else {
    // This branch also serves as the rollback of an installation that failed halfway, so each
    // uninstall call has to cope with a module that was never installed.
    KestroExtensionsInstaller::uninstallGlobal(manager);
    KestroEXSLTCommonFunctionsInstaller::uninstallGlobal(manager);
    KestroEXSLTDynamicFunctionsInstaller::uninstallGlobal(manager);
    KestroEXSLTMathFunctionsInstaller::uninstallGlobal(manager);
    KestroEXSLTSetFunctionsInstaller::uninstallGlobal(manager);
    KestroEXSLTStringFunctionsInstaller::uninstallGlobal(manager);
    KestroEXSLTDateTimeFunctionsInstaller::uninstallGlobal(manager);
    KestroEXSLTElements::uninstallGlobal();
  }
}

KestroDOMString message(MemoryManager &manager, KestroMessages::Codes code) {
  KestroDOMString text(manager);
  return KestroMessageLoader::getMessage(text, code);
}

// Gives the per-call objects of one transform or compile back on every way out.
struct PerCallObjects {
  explicit PerCallObjects(MemoryManager &manager)
      : problemText(manager), printWriter(problemText),
        valueFactory(manager, eValueBlockSize, eValueBlockSize, eValueBlockSize,
                     eNodeSetProxyBlockSize),
        xpathFactory(manager, eXPathBlockSize), envSupport(manager) {}

  // Must stay declared before printWriter, which is constructed on this string: members are
  // initialised in the order of declaration, whatever the initialiser list says.
  KestroDOMString problemText;
  DOMStringPrintWriter printWriter;
  XObjectFactoryDefault valueFactory;
  XPathFactoryBlock xpathFactory;
  XSLTProcessorEnvSupportDefault envSupport;
};

// Binds the transformer's execution context to one transform's objects and unbinds it
// again, whatever happens. Failures while resetting the context are dropped: the
// transform's own outcome is what the caller hears about.
class ExecutionContextBinding {
public:
  // All four pointers are borrowed from the running transform. Since the context belongs to the
  // transformer and holds one set at a time, two transforms of the same transformer cannot
  // overlap.
  ExecutionContextBinding(StylesheetExecutionContextDefault &context, XSLTEngineImpl &engine,
                          XPathEnvSupport &envSupport, DOMSupport &domSupport,
                          XObjectFactory &factory)
      : m_context(context) {
    m_context.setXPathEnvSupport(&envSupport);
    m_context.setDOMSupport(&domSupport);
    m_context.setXObjectFactory(&factory);
    m_context.setXSLTProcessor(&engine);
  }
  // The context is reset while its engine, supports and factory are still bound and alive, and
  // only then are the pointers cleared, so that none is left dangling for the next transform. The
  // catch is needed because an exception leaving a destructor would end the process.
  ~ExecutionContextBinding() {
    try {
      m_context.reset();
    } catch (...) {
    }
    m_context.setXSLTProcessor(nullptr);
    m_context.setXPathEnvSupport(nullptr);
    m_context.setDOMSupport(nullptr);
    m_context.setXObjectFactory(nullptr);
  }
  ExecutionContextBinding(const ExecutionContextBinding &) = delete;
  ExecutionContextBinding &operator=(const ExecutionContextBinding &) = delete;

private:
  StylesheetExecutionContextDefault &m_context;
};

enum class Operation { eTransform, eCompile, eParse };

// Runs `body` and turns what it throws into a code and the failure text. With a problem
// text collected during the call (transform and compile) that text is the message.
template <class Body>
int guarded(Operation operation, const KestroDOMString *problemText, KestroDOMString &error,
            Body body) {
  const bool useProblemText =
      operation != Operation::eParse && problemText != nullptr && !problemText->empty();
  // The code tells the kind of failure: -1 for an XSLException, -2 for either SAX exception, -3
  // for an XMLException and -4 for a DOM exception. Exceptions of other types pass through to the
  // caller. On success the error string is left untouched.
  try {
    body();
    return 0;
  } catch (const XSLException &e) {
    // A compile failure is given with its location too: an exception made without one
    // formats as its bare message anyway.
    if (useProblemText) {
      error = *problemText;
    } else {
      e.defaultFormat(error);
    }
    // Shares its value with the checks that fail before any engine runs, such as a missing
    // stylesheet or an unknown pointer, so -1 alone does not prove that an exception was thrown.
    return -1;
  } catch (const tovra::SAXParseException &e) {
    // This handler has to stand before the one for SAXException, its base class, or the system id,
    // line and column would be lost from the message.
    if (useProblemText) {
      error = *problemText;
    } else {
      XSLException::defaultFormat(e.getMessage(), e.getSystemId(), e.getLineNumber(),
                                  e.getColumnNumber(), u"SAXParseException", error);
    }
    return -2;
  } catch (const tovra::SAXException &e) {
    error =
        useProblemText ? *problemText : KestroDOMString(e.getMessage(), error.getMemoryManager());
    return -2;
  } catch (const tovra::XMLException &e) {
    error =
        useProblemText ? *problemText : KestroDOMString(e.getMessage(), error.getMemoryManager());
    return -3;
  } catch (const KestroDOMException &e) {
    if (useProblemText) {
      error = *problemText;
    } else {
      // A DOM exception is reported by number, so the code is turned into text and set into the
      // loaded message as its parameter.
      KestroDOMString code(error.getMemoryManager());
      NumberToDOMString(static_cast<long long>(e.getExceptionCode()), code);
      KestroMessageLoader::getMessage(error, KestroMessages::DOMExceptionCaught_1Param, code);
    }
    return -4;
  }
}

} // namespace

// --- process-wide -------------------------------------------------------------------------

void KestroTransformer::initialize(MemoryManager &manager) {
  // A nested call only counts; its manager is ignored, and the one from the first call stays in
  // use.
  if (s_initCount > 0) {
    ++s_initCount;
    return;
  }
  // Both objects stay in local owners until the extensions are installed. If a step throws, they
  // are freed, the globals stay null and the count stays 0, so initialize can be called again.
  std::unique_ptr<XSLTInit> init(XSLTInit::create(manager));
  std::unique_ptr<XSLTInputSource> empty(new XSLTInputSource(manager));
  try {
    installExtensions(manager, true);
  } catch (...) {
    // A failure during the rollback is dropped so that the rethrow below reports the error that
    // made the installation fail.
    try {
      installExtensions(manager, false);
    } catch (...) {
    }
    throw;
  }
  // Nothing from here on can throw, so the process-wide state changes as a whole or not at all.
  s_xsltInit = init.release();
  s_emptyInputSource = empty.release();
  s_initManager = &manager;
  s_initCount = 1;
}

// Undoes one initialize call. After two calls the count is 2: the first terminate lowers it to 1
// and returns, the second reaches 0 and tears everything down. Surplus calls find 0 and do
// nothing, which also keeps the unsigned count from wrapping.
void KestroTransformer::terminate() {
  if (s_initCount == 0) {
    return;
  }
  if (--s_initCount > 0) {
    return;
  }
  // Runs in the opposite order to initialize: the extensions were installed on top of the XSLT
  // set-up, so they go while it still exists. The manager pointer is needed here and is cleared
  // last.
  installExtensions(*s_initManager, false);
  delete s_emptyInputSource;
  s_emptyInputSource = nullptr;
  XSLTInit::destroy(s_xsltInit);
  s_xsltInit = nullptr;
  s_initManager = nullptr;
}

void KestroTransformer::installExternalFunctionGlobal(const KestroDOMString &theNamespace,
                                                      const KestroDOMString &functionName,
                                                      const Function &function) {
  // Goes to process-wide registration and touches no transformer. installExternalFunction, by
  // contrast, fills a map of one transformer, which doTransform applies to each run.
  XPathEnvSupportDefault::installExternalFunctionGlobal(theNamespace, functionName, function);
}

void KestroTransformer::uninstallExternalFunctionGlobal(const KestroDOMString &theNamespace,
                                                        const KestroDOMString &functionName) {
  XPathEnvSupportDefault::uninstallExternalFunctionGlobal(theNamespace, functionName);
}

// --- construction -------------------------------------------------------------------------

KestroTransformer::KestroTransformer(MemoryManager &manager)
    : m_memoryManager(manager), m_errorMessage(1, '\0'), m_externalSchemaLocation(manager),
      m_externalNoNamespaceSchemaLocation(manager), m_warningStream(&std::cerr),
      m_outputEncoding(manager),
      m_topLevelFactory(new XObjectFactoryDefault(manager, eValueBlockSize, eValueBlockSize,
                                                  eValueBlockSize, eNodeSetProxyBlockSize)),
      m_executionContext(new StylesheetExecutionContextDefault(manager)) {}

// The stored parameters can hold values made by m_topLevelFactory, so they are dropped before the
// factory is reset. The arrow call empties the factory; the dot call near the end destroys the
// factory object itself. Pointers the host still holds to compiled stylesheets, parsed sources or
// document builders of this transformer become invalid here.
KestroTransformer::~KestroTransformer() {
  m_stylesheetParams.clear();
  m_topLevelFactory->reset();
  for (KestroCompiledStylesheet *stylesheet : m_compiledStylesheets) {
    delete stylesheet;
  }
  for (KestroParsedSource *source : m_parsedSources) {
    delete source;
  }
  for (auto &entry : m_externalFunctions) {
    Function::destroy(entry.second, m_memoryManager);
  }
  m_topLevelFactory.reset();
  m_executionContext.reset();
}

// --- transforms ---------------------------------------------------------------------------

template <class Run>
int KestroTransformer::withParsedSource(const XSLTInputSource &source, Run run) {
  // Parses the input for a single transform. parseSource enters the result in m_parsedSources like
  // one the host had asked for, so it has to be taken out again afterwards. If parsing fails, its
  // code is returned, `run` is never called and nothing needs releasing.
  const KestroParsedSource *parsed = nullptr;
  if (const int code = parseSource(source, parsed, false)) {
    return code;
  }
  struct Release {
    KestroTransformer &transformer;
    const KestroParsedSource *parsed;
    // Erases and deletes directly because destroyParsedSource starts with clearError, which would
    // wipe the message just stored by the transform. The destructor runs after `run` has produced
    // its code, and also when `run` throws. The search makes it a no-op if the source is no longer
    // in the list.
    ~Release() {
      // Keeps the transform's failure text: destroying a source we made cannot fail.
      const auto found =
          std::find(transformer.m_parsedSources.begin(), transformer.m_parsedSources.end(), parsed);
      if (found != transformer.m_parsedSources.end()) {
        transformer.m_parsedSources.erase(found);
        delete parsed;
      }
    }
  } release{*this, parsed};
  return run(*parsed);
}

int KestroTransformer::transform(const XSLTInputSource &source, const XSLTInputSource &stylesheet,
                                 const XSLTResultTarget &target) {
  return withParsedSource(source, [&](const KestroParsedSource &parsed) {
    return doTransform(parsed, nullptr, &stylesheet, target);
  });
}

int KestroTransformer::transform(const XSLTInputSource &source,
                                 const KestroCompiledStylesheet *stylesheet,
                                 const XSLTResultTarget &target) {
  return withParsedSource(source, [&](const KestroParsedSource &parsed) {
    // A null stylesheet is noticed only in this inner call, after the source has been parsed; a
    // source that fails to parse therefore reports its own error first.
    return transform(parsed, stylesheet, target);
  });
}

int KestroTransformer::transform(const XSLTInputSource &source, const XSLTResultTarget &target) {
  return withParsedSource(
      source, [&](const KestroParsedSource &parsed) { return transform(parsed, target); });
}

int KestroTransformer::transform(const KestroParsedSource &source,
                                 const KestroCompiledStylesheet *stylesheet,
                                 const XSLTResultTarget &target) {
  if (stylesheet == nullptr) {
    // Without a stylesheet the engine would look for none at all; say so plainly.
    clearError();
    setError(message(m_memoryManager, KestroMessages::NoStylesheet));
    return -1;
  }
  return doTransform(source, stylesheet, nullptr, target);
}

int KestroTransformer::transform(const KestroParsedSource &source,
                                 const XSLTInputSource &stylesheet,
                                 const XSLTResultTarget &target) {
  return doTransform(source, nullptr, &stylesheet, target);
}

int KestroTransformer::transform(const KestroParsedSource &source, const XSLTResultTarget &target) {
  // The check is made here, before the call, so that an uninitialised library gives the
  // NoStylesheet message and -1.
  if (s_emptyInputSource == nullptr) {
    clearError();
    setError(message(m_memoryManager, KestroMessages::NoStylesheet));
    return -1;
  }
  return doTransform(source, nullptr, s_emptyInputSource, target);
}

int KestroTransformer::transform(const XSLTInputSource &source, const XSLTInputSource &stylesheet,
                                 void *handle, OutputCallback outputCallback,
                                 FlushCallback flushCallback) {
  return withParsedSource(source, [&](const KestroParsedSource &parsed) {
    return doTransformToCallbacks(parsed, nullptr, &stylesheet, handle, outputCallback,
                                  flushCallback);
  });
}

int KestroTransformer::transform(const KestroParsedSource &source,
                                 const KestroCompiledStylesheet *stylesheet, void *handle,
                                 OutputCallback outputCallback, FlushCallback flushCallback) {
  if (stylesheet == nullptr) {
    clearError();
    setError(message(m_memoryManager, KestroMessages::NoStylesheet));
    return -1;
  }
  return doTransformToCallbacks(source, stylesheet, nullptr, handle, outputCallback, flushCallback);
}

int KestroTransformer::transform(const XSLTInputSource &source, void *handle,
                                 OutputCallback outputCallback, FlushCallback flushCallback) {
  return withParsedSource(source, [&](const KestroParsedSource &parsed) {
    // s_emptyInputSource may be null here: doTransform then sees neither kind of stylesheet and
    // reports NoStylesheet with -1.
    return doTransformToCallbacks(parsed, nullptr, s_emptyInputSource, handle, outputCallback,
                                  flushCallback);
  });
}

int KestroTransformer::doTransformToCallbacks(const KestroParsedSource &source,
                                              const KestroCompiledStylesheet *compiled,
                                              const XSLTInputSource *stylesheetSource, void *handle,
                                              OutputCallback outputCallback,
                                              FlushCallback flushCallback) {
  // The three objects form a chain: the target writes to the writer, the writer to the stream, and
  // the stream to the host's callbacks with `handle`. Each refers to the one before it, so the
  // order of declaration also gives the right order of destruction.
  KestroTransformerOutputStream stream(m_memoryManager, handle, outputCallback, flushCallback);
  KestroOutputStreamPrintWriter writer(stream);
  XSLTResultTarget target(writer, m_memoryManager);
  const int code = doTransform(source, compiled, stylesheetSource, target);
  // After a failed transform the explicit flush is skipped and the code and message of doTransform
  // stand.
  if (code != 0) {
    return code;
  }
  // The last bytes reach the host here; a host that refuses them fails the transform.
  KestroDOMString error(m_memoryManager);
  const int flushed = guarded(Operation::eTransform, nullptr, error, [&] { writer.flush(); });
  if (flushed != 0) {
    setError(error);
  }
  return flushed;
}

int KestroTransformer::doTransform(const KestroParsedSource &source,
                                   const KestroCompiledStylesheet *compiled,
                                   const XSLTInputSource *stylesheetSource,
                                   const XSLTResultTarget &target) {
  // Clearing first means that a message found after the call belongs to this call, and that a
  // success leaves the text empty.
  clearError();
  if (compiled == nullptr && stylesheetSource == nullptr) {
    setError(message(m_memoryManager, KestroMessages::NoStylesheet));
    return -1;
  }
  // Made outside the guarded body so that the factories and the environment outlive the engine and
  // the bindings created inside it, on normal return and on an exception alike.
  PerCallObjects objects(m_memoryManager);
  KestroDOMString error(m_memoryManager);
  const int code = guarded(Operation::eTransform, &objects.problemText, error, [&] {
    KestroDocument *const document = source.getDocument();
    // The helper is the first owner created in the body and so the last one destroyed: the engine
    // and the context binding below use its DOM support and liaison until they are gone.
    const std::unique_ptr<KestroParsedSourceHelper> helper(source.createHelper(m_memoryManager));
    DOMSupport &domSupport = helper->getDOMSupport();
    XMLParserLiaison &liaison = helper->getParserLiaison();
    liaison.setExecutionContext(*m_executionContext);
    // Same precedence as for parsing a source. The two setters keep at most one resolver non-null,
    // so the else branch passes either the other resolver or null.
    if (m_entityResolver != nullptr) {
      liaison.setEntityResolver(m_entityResolver);
    } else {
      liaison.setXMLEntityResolver(m_xmlEntityResolver);
    }
    liaison.setErrorHandler(m_errorHandler);
    liaison.setUseValidation(m_useValidation);

    XSLTProcessorEnvSupportDefault &envSupport = objects.envSupport;
    // Without a URI there is no key under which the environment could hold the source document, so
    // it is not registered.
    if (!source.getURI().empty()) {
      envSupport.setSourceDocument(source.getURI(), document);
    }
    // The transformer's own functions are installed anew for each run because envSupport lives
    // only for this call. The map keeps ownership of the function objects.
    for (const auto &entry : m_externalFunctions) {
      envSupport.installExternalFunctionLocal(
          KestroDOMString(entry.first.first.c_str(), m_memoryManager),
          KestroDOMString(entry.first.second.c_str(), m_memoryManager), *entry.second);
    }

    // Outlives the engine, which reports to it until its last moment.
    KestroTransformerProblemListener problemListener(m_memoryManager, m_warningStream,
                                                     &objects.printWriter);
    XSLTEngineImpl engine(m_memoryManager, liaison, envSupport, domSupport, objects.valueFactory,
                          objects.xpathFactory);
    envSupport.setProcessor(&engine);
    // Declared after the engine and therefore destroyed before it: the environment lets go of the
    // engine while the engine still exists. The catch keeps a failing reset from escaping the
    // destructor, which would end the process if another exception were already under way.
    struct EnvReset {
      XSLTProcessorEnvSupportDefault &envSupport;
      ~EnvReset() {
        envSupport.setProcessor(nullptr);
        try {
          envSupport.reset();
        } catch (...) {
        }
      }
    } envReset{envSupport};

    // Last of the guards to be made and first to be undone, so the context is reset while the
    // engine, the environment and the DOM support are all still there.
    const ExecutionContextBinding binding(*m_executionContext, engine, envSupport, domSupport,
                                          objects.valueFactory);

    // A listener set by the host replaces the local one, which alone is joined to m_warningStream
    // and objects.printWriter.
    engine.setProblemListener(m_problemListener != nullptr ? m_problemListener : &problemListener);

    engine.clearStylesheetParams();
    for (const auto &entry : m_stylesheetParams) {
      const KestroDOMString name(entry.first.c_str(), m_memoryManager);
      // A name can hold both an expression and a value, and a non-empty expression wins. With the
      // expression "2+3" and the number 7 stored for one name, the engine gets "2+3"; with an
      // empty expression it gets 7.
      if (!entry.second.expression.empty()) {
        engine.setStylesheetParam(name, entry.second.expression);
      } else {
        engine.setStylesheetParam(name, entry.second.value);
      }
    }

    // Wraps the document that is already parsed, so the engine receives the tree itself. The
    // system id is added only when the source has one.
    XSLTInputSource documentSource(document, m_memoryManager);
    if (!source.getURI().empty()) {
      documentSource.setSystemId(source.getURI().c_str());
    }

    if (!m_traceListeners.empty()) {
      for (TraceListener *listener : m_traceListeners) {
        engine.addTraceListener(listener);
      }
      // Tracing of selects is switched on only when somebody listens.
      engine.setTraceSelects(true);
    }

    // The settings go into a target of this call's own, as the caller's is const. An encoding
    // named by the caller is kept; m_outputEncoding fills in only when there is none. With UTF-16
    // as the transformer's encoding, a target without one gets UTF-16, while one that says
    // ISO-8859-1 stays as it is.
    XSLTResultTarget resultTarget(target, m_memoryManager);
    if (resultTarget.getEncoding().empty() && !m_outputEncoding.empty()) {
      resultTarget.setEncoding(m_outputEncoding);
    }

    // A main result location set on the transformer takes precedence over the target's file name
    // as the base for output.
    m_executionContext->setOutputBase(
        m_mainResultLocation.empty()
            ? resultTarget.getFileName()
            : KestroDOMString(m_mainResultLocation.c_str(), m_memoryManager));
    m_executionContext->setOutputDirectoryLimit(
        KestroDOMString(m_furtherResultDirectory.c_str(), m_memoryManager));

    if (compiled != nullptr) {
      // A compiled stylesheet needs no construction context: its root is put into the execution
      // context before process is called, and this overload takes no stylesheet argument.
      m_executionContext->setStylesheetRoot(compiled->getStylesheetRoot());
      engine.process(documentSource, resultTarget, *m_executionContext);
    } else {
      // The stylesheet is built as part of this run. Its construction context is local to the
      // branch, so it ends before the engine it refers to.
      StylesheetConstructionContextDefault constructionContext(m_memoryManager, engine,
                                                               objects.xpathFactory);
      engine.process(documentSource, *stylesheetSource, resultTarget, constructionContext,
                     *m_executionContext);
    }
  });
  if (code != 0) {
    setError(error);
  }
  return code;
}

// --- compiled stylesheets and parsed sources ----------------------------------------------

int KestroTransformer::compileStylesheet(const XSLTInputSource &stylesheet,
                                         const KestroCompiledStylesheet *&result) {
  clearError();
  PerCallObjects objects(m_memoryManager);
  KestroDOMString error(m_memoryManager);
  const int code = guarded(Operation::eCompile, &objects.problemText, error, [&] {
    KestroSourceTreeDOMSupport domSupport;
    // The stylesheet is read through a liaison that lives only for this compile, not through one
    // from a parsed source. The DOM support is declared first because the liaison is constructed
    // on it.
    KestroSourceTreeParserLiaison liaison(domSupport, m_memoryManager);
    if (m_entityResolver != nullptr) {
      liaison.setEntityResolver(m_entityResolver);
    } else {
      liaison.setXMLEntityResolver(m_xmlEntityResolver);
    }
    liaison.setErrorHandler(m_errorHandler);

    KestroTransformerProblemListener problemListener(m_memoryManager, m_warningStream,
                                                     &objects.printWriter);
    XSLTEngineImpl engine(m_memoryManager, liaison, objects.envSupport, domSupport,
                          objects.valueFactory, objects.xpathFactory);
    objects.envSupport.setProcessor(&engine);
    engine.setProblemListener(m_problemListener != nullptr ? m_problemListener : &problemListener);

    // Room is made before the stylesheet exists, so that push_back cannot throw and leave a
    // finished stylesheet without an owner.
    m_compiledStylesheets.reserve(m_compiledStylesheets.size() + 1);
    KestroCompiledStylesheet *const made = KestroCompiledStylesheetDefault::create(
        m_memoryManager, stylesheet, engine, m_errorHandler, m_entityResolver);
    m_compiledStylesheets.push_back(made);
    // Assigned only after a successful compile; on failure the caller's pointer keeps its old
    // value. The list owns the object, and the caller gives it back through destroyStylesheet or
    // leaves it to the destructor.
    result = made;
    objects.envSupport.setProcessor(nullptr);
  });
  if (code != 0) {
    setError(error);
  }
  return code;
}

int KestroTransformer::destroyStylesheet(const KestroCompiledStylesheet *stylesheet) {
  clearError();
  const auto found =
      std::find(m_compiledStylesheets.begin(), m_compiledStylesheets.end(), stylesheet);
  // Only a pointer found in this transformer's list is deleted. Null, a stylesheet of another
  // transformer, or one already destroyed and thus no longer listed gives -1 and a message. The
  // lookup compares addresses and never reads the object.
  if (stylesheet == nullptr || found == m_compiledStylesheets.end()) {
    setError(message(m_memoryManager, KestroMessages::InvalidCompiledStylesheet));
    return -1;
  }
  m_compiledStylesheets.erase(found);
  delete stylesheet;
  return 0;
}

int KestroTransformer::parseSource(const XSLTInputSource &source, const KestroParsedSource *&result,
                                   bool useTovraDOM) {
  clearError();
  KestroDOMString error(m_memoryManager);
  const int code = guarded(Operation::eParse, nullptr, error, [&] {
    // An empty string means that no location was set, and the parsed sources expect null for that.
    const KestroDOMChar *const schema =
        m_externalSchemaLocation.empty() ? nullptr : m_externalSchemaLocation.c_str();
    const KestroDOMChar *const noNamespaceSchema =
        m_externalNoNamespaceSchemaLocation.empty() ? nullptr
                                                    : m_externalNoNamespaceSchemaLocation.c_str();
    // Reserved ahead for the same reason as in compileStylesheet: once the source is created,
    // entering it in the list must not fail.
    m_parsedSources.reserve(m_parsedSources.size() + 1);
    KestroParsedSource *made = nullptr;
    if (useTovraDOM) {
      // The setting for pooling text nodes has no counterpart in this form and is passed only to
      // the default one below.
      made = TovraDOMParsedSource::create(m_memoryManager, source, m_useValidation, m_errorHandler,
                                          m_entityResolver, m_xmlEntityResolver, schema,
                                          noNamespaceSchema);
    } else {
      made = KestroDefaultParsedSource::create(
          m_memoryManager, source, m_useValidation, m_errorHandler, m_entityResolver,
          m_xmlEntityResolver, schema, noNamespaceSchema, m_poolAllTextNodes);
    }
    m_parsedSources.push_back(made);
    // Set only on success, so withParsedSource must look at the code before it uses the pointer.
    result = made;
  });
  if (code != 0) {
    setError(error);
  }
  return code;
}

int KestroTransformer::destroyParsedSource(const KestroParsedSource *source) {
  clearError();
  // Follows the same rule as destroyStylesheet. The list also holds document builders, so a
  // builder can be destroyed through this method as well.
  const auto found = std::find(m_parsedSources.begin(), m_parsedSources.end(), source);
  if (source == nullptr || found == m_parsedSources.end()) {
    setError(message(m_memoryManager, KestroMessages::InvalidParsedSource));
    return -1;
  }
  m_parsedSources.erase(found);
  delete source;
  return 0;
}

KestroDocumentBuilder *KestroTransformer::createDocumentBuilder(const KestroDOMString &uri) {
  // Unlike parseSource, this method is not guarded: an exception from here reaches the caller, and
  // the stored message is neither cleared nor set.
  m_parsedSources.reserve(m_parsedSources.size() + 1);
  KestroDocumentBuilder *const builder = KestroDefaultDocumentBuilder::create(m_memoryManager, uri);
  m_parsedSources.push_back(builder);
  return builder;
}

void KestroTransformer::destroyDocumentBuilder(KestroDocumentBuilder *builder) {
  // A builder is kept among the parsed sources, so the same lookup and deletion apply. The code is
  // dropped, and an unknown or null builder shows only in the error message.
  destroyParsedSource(builder);
}

// --- parameters -----------------------------------------------------------------------------

KestroTransformer::ParamPair &KestroTransformer::paramFor(const KestroDOMString &name) {
  // Finds the entry for a name or adds one with an empty expression and a null value. The
  // expression and value setters each fill their own half and leave the other as it was.
  const std::u16string key(name.c_str(), name.length());
  auto found = m_stylesheetParams.find(key);
  if (found == m_stylesheetParams.end()) {
    found =
        m_stylesheetParams.emplace(key, ParamPair{KestroDOMString(m_memoryManager), XObjectPtr()})
            .first;
  }
  return found->second;
}

KestroDOMString KestroTransformer::fromLocal(const char *text) const {
  // Null and "" both give an empty string, so a null expression passed through the narrow overload
  // stores an empty one, and doTransform then turns to the value.
  if (text == nullptr || *text == '\0') {
    return KestroDOMString(m_memoryManager);
  }
  return KestroDOMString(text, m_memoryManager);
}

void KestroTransformer::setStylesheetParam(const KestroDOMString &name,
                                           const KestroDOMString &expression) {
  // Kept as text: the expression is handed to the engine by each later transform, so a mistake in
  // it cannot show up in this call.
  paramFor(name).expression = expression;
}

void KestroTransformer::setStylesheetParam(const char *name, const char *expression) {
  setStylesheetParam(fromLocal(name), fromLocal(expression));
}

void KestroTransformer::setStylesheetParam(const KestroDOMString &name, XObjectPtr value) {
  paramFor(name).value = value;
}

void KestroTransformer::setStylesheetParam(const char *name, XObjectPtr value) {
  setStylesheetParam(fromLocal(name), value);
}

void KestroTransformer::setStylesheetParam(const KestroDOMString &name, double number) {
  // The number comes from the transformer's long-lived factory. The valueFactory of a single call
  // would not do, because the parameter has to last over any number of transforms.
  setStylesheetParam(name, m_topLevelFactory->createNumber(number));
}

void KestroTransformer::setStylesheetParam(const char *name, double number) {
  setStylesheetParam(fromLocal(name), number);
}

void KestroTransformer::setStylesheetParam(const KestroDOMString &name, KestroNode *node) {
  // Made by the long-lived factory for the same reason as a number parameter.
  setStylesheetParam(name, m_topLevelFactory->createNodeSet(node));
}

void KestroTransformer::setStylesheetParam(const char *name, KestroNode *node) {
  setStylesheetParam(fromLocal(name), node);
}

void KestroTransformer::clearStylesheetParams() {
  // The entries are dropped before the factory is reset, since they may refer to values it made;
  // the reverse order would leave them referring to values already taken back.
  m_stylesheetParams.clear();
  m_topLevelFactory->reset();
}

// --- extension functions and trace listeners ---------------------------------------------

void KestroTransformer::installExternalFunction(const KestroDOMString &theNamespace,
                                                const KestroDOMString &functionName,
                                                const Function &function) {
  // The clone is made before the old entry is touched. A clone that throws leaves the installed
  // function in place, and passing in the installed object itself works too.
  Function *const clone = function.clone(m_memoryManager);
  const FunctionKey key(std::u16string(theNamespace.c_str(), theNamespace.length()),
                        std::u16string(functionName.c_str(), functionName.length()));
  // For a new key the map creates a null slot, which tells a first installation from a
  // replacement. On replacement the previous clone is destroyed, so each key owns exactly one
  // function.
  Function *&slot = m_externalFunctions[key];
  if (slot != nullptr) {
    Function::destroy(slot, m_memoryManager);
  }
  slot = clone;
}

void KestroTransformer::uninstallExternalFunction(const KestroDOMString &theNamespace,
                                                  const KestroDOMString &functionName) {
  const FunctionKey key(std::u16string(theNamespace.c_str(), theNamespace.length()),
                        std::u16string(functionName.c_str(), functionName.length()));
  const auto found = m_externalFunctions.find(key);
  if (found != m_externalFunctions.end()) {
    // The map holds plain pointers, so erasing the entry would not free the function; it is
    // destroyed first, with the manager that cloned it. An unknown name is silently ignored.
    Function::destroy(found->second, m_memoryManager);
    m_externalFunctions.erase(found);
  }
}

void KestroTransformer::addTraceListener(TraceListener *listener) {
  // Listeners are borrowed, and duplicates are not filtered: one added twice is registered twice
  // with each engine, and removeTraceListener takes out only its first entry.
  m_traceListeners.push_back(listener);
}

bool KestroTransformer::removeTraceListener(TraceListener *listener) {
  const auto found = std::find(m_traceListeners.begin(), m_traceListeners.end(), listener);
  if (found == m_traceListeners.end()) {
    return false;
  }
  m_traceListeners.erase(found);
  return true;
}

void KestroTransformer::removeTraceListeners() { m_traceListeners.clear(); }

void KestroTransformer::setAllowedEnvironmentVariables(const std::vector<std::string> &names) {
  // The names are kept in their original form and also converted for the execution context. Each
  // call passes the full list, so an empty vector hands over an empty list.
  m_allowedEnvironmentVariables = names;
  std::vector<KestroDOMString> allowed;
  allowed.reserve(names.size());
  for (const std::string &name : names) {
    allowed.emplace_back(name.c_str(), m_memoryManager);
  }
  m_executionContext->setAllowedEnvironmentProperties(allowed);
}

// --- options ------------------------------------------------------------------------------------

void KestroTransformer::setEntityResolver(tovra::EntityResolver *resolver) {
  m_entityResolver = resolver;
  // A non-null resolver displaces the other kind, so the last one set is the one used. Passing
  // null clears only this kind: setEntityResolver(nullptr) leaves an XML entity resolver in force.
  // setXMLEntityResolver mirrors this.
  if (resolver != nullptr) {
    m_xmlEntityResolver = nullptr;
  }
}

void KestroTransformer::setXMLEntityResolver(tovra::XMLEntityResolver *resolver) {
  m_xmlEntityResolver = resolver;
  if (resolver != nullptr) {
    m_entityResolver = nullptr;
  }
}

const KestroDOMChar *KestroTransformer::getExternalSchemaLocation() const {
  // Empty and unset are the same here: after a call with null or with an empty text, the getter
  // returns null. Otherwise the pointer leads into the transformer's own string and should not be
  // kept across the next set call.
  return m_externalSchemaLocation.empty() ? nullptr : m_externalSchemaLocation.c_str();
}

void KestroTransformer::setExternalSchemaLocation(const KestroDOMChar *location) {
  m_externalSchemaLocation.assign(location == nullptr ? u"" : location);
}

const KestroDOMChar *KestroTransformer::getExternalNoNamespaceSchemaLocation() const {
  return m_externalNoNamespaceSchemaLocation.empty() ? nullptr
                                                     : m_externalNoNamespaceSchemaLocation.c_str();
}

void KestroTransformer::setExternalNoNamespaceSchemaLocation(const KestroDOMChar *location) {
  m_externalNoNamespaceSchemaLocation.assign(location == nullptr ? u"" : location);
}

// Limits and output options like this one are stored in the execution context, not in the
// transformer, so they reach the transforms through the shared context.
void KestroTransformer::setMaxSteps(std::size_t count) { m_executionContext->setMaxSteps(count); }

void KestroTransformer::setMaxStringLength(std::size_t length) {
  m_executionContext->setMaxStringLength(length);
}

int KestroTransformer::getIndent() const { return m_executionContext->getIndent(); }

void KestroTransformer::setIndent(int indentAmount) { m_executionContext->setIndent(indentAmount); }

KestroTransformer::eEscapeURLs KestroTransformer::getEscapeURLs() const {
  // The context's value is plain text-neutral data to this class, so anything other than the known
  // No and Yes values is reported as the default.
  const int value = m_executionContext->getEscapeURLs();
  return value == eEscapeURLsNo || value == eEscapeURLsYes ? static_cast<eEscapeURLs>(value)
                                                           : eEscapeURLsDefault;
}

void KestroTransformer::setEscapeURLs(eEscapeURLs value) {
  // Checks the value before the cast to the context's own enum: No and Yes pass unchanged, and
  // anything else becomes 0.
  const int checked = value == eEscapeURLsNo || value == eEscapeURLsYes ? value : 0;
  m_executionContext->setEscapeURLs(
      static_cast<StylesheetExecutionContextDefault::eEscapeURLs>(checked));
}

KestroTransformer::eOmitMETATag KestroTransformer::getOmitMETATag() const {
  // Applies the same mapping as getEscapeURLs: a value that is neither No nor Yes reads as the
  // default.
  const int value = m_executionContext->getOmitMETATag();
  return value == eOmitMETATagNo || value == eOmitMETATagYes ? static_cast<eOmitMETATag>(value)
                                                             : eOmitMETATagDefault;
}

void KestroTransformer::setOmitMETATag(eOmitMETATag value) {
  const int checked = value == eOmitMETATagNo || value == eOmitMETATagYes ? value : 0;
  m_executionContext->setOmitMETATag(
      static_cast<StylesheetExecutionContextDefault::eOmitMETATag>(checked));
}

// Values made here suit setStylesheetParam because they outlast a single transform.
// clearStylesheetParams resets this factory, so they must not be used after that call.
XObjectFactory &KestroTransformer::getXObjectFactory() const { return *m_topLevelFactory; }

// --- the failure text ---------------------------------------------------------------------

void KestroTransformer::clearError() { m_errorMessage.assign(1, '\0'); }

// Stores the text as local code page bytes that end in exactly one NUL, the form clearError also
// leaves. The final `true` asks for a terminated result, which is why the length below leaves out
// the last byte. For "bad" plus a line feed, five bytes arrive: the length starts at 4, drops to 3
// at the line feed, and "bad" with a new NUL is kept.
void KestroTransformer::setError(const KestroDOMString &text) {
  CharVectorType bytes;
  if (!TranscodeToLocalCodePage(text, bytes, true)) {
    static const char s_untranscodable[] = "An error occurred transcoding an error message.";
    // sizeof counts the NUL of the literal, so this fallback text is terminated as well.
    m_errorMessage.assign(s_untranscodable, s_untranscodable + sizeof s_untranscodable);
    return;
  }
  // Strip the trailing line ends of a collected report: the text is one message.
  std::size_t length = bytes.empty() ? 0 : bytes.size() - 1;
  while (length > 0 && (bytes[length - 1] == '\n' || bytes[length - 1] == '\r')) {
    --length;
  }
  m_errorMessage.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
  m_errorMessage.push_back('\0');
}

} // namespace kestro
