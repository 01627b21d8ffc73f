/*
 * Runs stylesheets through the whole engine and reports output, problems and failure text as plain
 * values. Each run builds a Session, which owns the engine objects for that call, applies the
 * runner's limits to its execution context, and does the work inside guarded(), which turns
 * library exceptions into a failure message. The entry points differ in how the stylesheet
 * arrives: as text, as a path, as a parsed tree, or compiled once and used for two sources.
 * Problems flow from the session's listener straight into a result, so that result has to be
 * created before the session.
 */
#include "StylesheetRunner.hpp"

#include "TestStrings.hpp"

#include "kestro/dom/KestroDocument.hpp"
#include "kestro/dom/KestroSourceTreeDOMSupport.hpp"
#include "kestro/dom/KestroSourceTreeParserLiaison.hpp"
#include "kestro/engine/StylesheetExecutionContextDefault.hpp"
#include "kestro/engine/XSLTEngineImpl.hpp"
#include "kestro/engine/XSLTInit.hpp"
#include "kestro/engine/XSLTInputSource.hpp"
#include "kestro/engine/XSLTProcessorEnvSupportDefault.hpp"
#include "kestro/engine/XSLTResultTarget.hpp"
#include "kestro/foundation/KestroMemMgrs.hpp"
#include "kestro/foundation/ProblemListener.hpp"
#include "kestro/foundation/XSLException.hpp"
#include "kestro/stylesheet/StylesheetConstructionContextDefault.hpp"
#include "kestro/stylesheet/StylesheetRoot.hpp"
#include "kestro/xpath/XObjectFactoryDefault.hpp"
#include "kestro/xpath/XPathFactoryDefault.hpp"
#include "tovra/framework/MemBufInputSource.hpp"
#include "tovra/sax/Locator.hpp"
#include "tovra/sax/SAXException.hpp"
#include "tovra/util/XMLException.hpp"

#include <sstream>

namespace kestro::testing {

namespace {

std::string toUTF8(const KestroDOMString &text) {
  // Passing the length keeps text that follows an embedded NUL.
  return narrow(std::u16string(text.c_str(), text.length()));
}

std::string toUTF8(const KestroDOMChar *text) {
  // A locator may have no system id; that becomes an empty string.
  return text == nullptr ? std::string() : narrow(std::u16string(text));
}

KestroDOMString fromUTF8(const std::string &text) {
  return KestroDOMString(text.c_str());
}

class RecordingListener : public ProblemListener {
public:
  explicit RecordingListener(std::vector<RunnerProblem> &problems) : m_problems(problems) {}
  void problem(eSource, eClassification classification, const KestroDOMString &message,
               const KestroNode *) override {
    // Without a locator the system id stays empty, and -1 marks line and column as unknown.
    m_problems.push_back(RunnerProblem{classification, toUTF8(message), std::string(), -1, -1});
  }
  void problem(eSource, eClassification classification, const KestroDOMString &message,
               const Locator *locator, const KestroNode *) override {
    RunnerProblem problem{classification, toUTF8(message), std::string(), -1, -1};
    // Callers of this overload may still pass a null locator; the record then keeps its -1
    // positions.
    if (locator != nullptr) {
      problem.systemId = toUTF8(locator->getSystemId());
      problem.line = static_cast<long>(locator->getLineNumber());
      problem.column = static_cast<long>(locator->getColumnNumber());
    }
    m_problems.push_back(problem);
  }
  void setPrintWriter(ProblemListenerWriter *) override {}

private:
  // Borrowed, so the vector must stay at the same address for as long as the session lives.
  std::vector<RunnerProblem> &m_problems;
};

// The per-transform objects, built and torn down as the facade does for one call.
struct Session {
  // Members are initialised in the order of their declaration below, not in the order written
  // here. The engine dereferences the factories and takes the liaison, so those must stay declared
  // above it.
  explicit Session(std::vector<RunnerProblem> &problems)
      : manager(KestroMemMgrs::getDefault()), liaison(domSupport, manager), env(manager),
        factory(XObjectFactoryDefault::create(manager, 10, 10, 10, 5)),
        xpathFactory(XPathFactoryDefault::create(manager)),
        stylesheetXPathFactory(XPathFactoryDefault::create(manager)),
        engine(manager, liaison, env, domSupport, *factory, *xpathFactory),
        executionContext(manager, &engine, &env, &domSupport, factory), listener(problems),
        constructionContextOwner(std::make_unique<StylesheetConstructionContextDefault>(
            manager, engine, *stylesheetXPathFactory)),
        constructionContext(*constructionContextOwner) {
    // Done in the body because env is constructed before the engine it has to point to.
    env.setProcessor(&engine);
    engine.setProblemListener(&listener);
  }
  ~Session() {
    // The context gives up what it holds while the factories still exist. An exception must not
    // leave a destructor, so it is swallowed and the remaining clean-up still runs.
    try {
      executionContext.reset();
    } catch (...) {
    }
    // The compiled stylesheet goes before the factory of its expressions.
    constructionContextOwner.reset();
    XPathFactoryDefault::destroy(stylesheetXPathFactory);
    XPathFactoryDefault::destroy(xpathFactory);
    XObjectFactoryDefault::destroy(factory);
  }

  MemoryManager &manager;
  KestroSourceTreeDOMSupport domSupport;
  KestroSourceTreeParserLiaison liaison;
  XSLTProcessorEnvSupportDefault env;
  XObjectFactoryDefault *factory;
  XPathFactoryDefault *xpathFactory;
  XPathFactoryDefault *stylesheetXPathFactory;
  XSLTEngineImpl engine;
  StylesheetExecutionContextDefault executionContext;
  RecordingListener listener;
  // Held by pointer so that the destructor body can destroy it ahead of the factories; a plain
  // member would live until after that body.
  std::unique_ptr<StylesheetConstructionContextDefault> constructionContextOwner;
  // Refers to the object owned above, so it must be declared after the owner and is dead once the
  // owner is reset.
  StylesheetConstructionContextDefault &constructionContext;
};

KestroDocument *parseSource(Session &session, const std::string &source) {
  // The parser reads the string's own bytes, so source must stay unchanged until parseXMLStream()
  // returns.
  tovra::MemBufInputSource input(reinterpret_cast<const tovra::XMLByte *>(source.data()),
                                 source.size(), "source.xml");
  return session.liaison.parseXMLStream(input, KestroDOMString(u"source.xml"));
}

// Sets ok only when the work returns normally, and never clears it, so the caller must pass a
// result whose ok is false. Exceptions outside the three families caught here pass through to the
// caller.
template <typename Work> void guarded(RunnerResult &result, Work &&work) {
  try {
    work();
    result.ok = true;
  } catch (const XSLException &error) {
    result.failure = toUTF8(error.getMessage());
  } catch (const tovra::SAXException &error) {
    result.failure = toUTF8(error.getMessage());
  } catch (const tovra::XMLException &error) {
    result.failure = toUTF8(error.getMessage());
  }
}

} // namespace

std::vector<std::string> RunnerResult::texts(int classification) const {
  std::vector<std::string> out;
  for (const RunnerProblem &problem : problems) {
    // Matches keep the order in which they were reported.
    if (problem.classification == classification) {
      out.push_back(problem.message);
    }
  }
  return out;
}

// The initialisation is held for the life of the runner, so its runs share it instead of repeating
// it for each session.
StylesheetRunner::StylesheetRunner()
    : m_init(std::make_unique<XSLTInit>(KestroMemMgrs::getDefault())) {}

// Defaulted here because destroying the unique_ptr needs the full XSLTInit type, which this file
// includes.
StylesheetRunner::~StylesheetRunner() = default;

// Each session has a new execution context, so the limits have to be applied again on each run.
void StylesheetRunner::applyLimits(StylesheetExecutionContextDefault &context) const {
  context.setMaxTemplateDepth(m_maxTemplateDepth);
  context.setMaxSteps(m_maxSteps);
  context.setMaxStringLength(m_maxStringLength);
}

RunnerResult StylesheetRunner::run(const std::string &stylesheet, const std::string &source,
                                   const std::map<std::string, std::string> &params,
                                   const std::string &stylesheetURI) const {
  RunnerResult result;
  // The session is declared after the result and so is destroyed first, while the vector its
  // listener writes to still exists.
  Session session(result.problems);
  applyLimits(session.executionContext);
  session.engine.addTraceListener(m_traceListener);
  std::ostringstream out;
  guarded(result, [&]() {
    KestroDocument *document = parseSource(session, source);
    // Declared outside the if because the input source keeps only a pointer to it, and process()
    // reads from it later.
    std::istringstream stylesheetStream(stylesheet);
    // Without stylesheet text the source's xml-stylesheet instruction is followed.
    XSLTInputSource stylesheetInput(session.manager);
    if (!stylesheet.empty()) {
      stylesheetInput.setStream(&stylesheetStream);
      const std::string id =
          stylesheetURI.empty() ? std::string("stylesheet.xsl") : stylesheetURI;
      stylesheetInput.setSystemId(fromUTF8(id).c_str());
    }
    const XSLTInputSource sourceInput(static_cast<KestroNode *>(document), session.manager);
    // Parameters are set on the engine before process() starts the transform.
    for (const auto &param : params) {
      session.engine.setStylesheetParam(fromUTF8(param.first), fromUTF8(param.second));
    }
    XSLTResultTarget target(out, session.manager);
    session.engine.process(sourceInput, stylesheetInput, target, session.constructionContext,
                           session.executionContext);
  });
  // Read outside guarded(), so partial output is returned even when the run failed.
  result.output = out.str();
  return result;
}

RunnerResult StylesheetRunner::runFile(const std::string &stylesheetPath,
                                       const std::string &source,
                                       const std::map<std::string, std::string> &params) const {
  RunnerResult result;
  Session session(result.problems);
  applyLimits(session.executionContext);
  std::ostringstream out;
  guarded(result, [&]() {
    KestroDocument *document = parseSource(session, source);
    // The path is handed over instead of the text, so opening the stylesheet is part of process()
    // and its errors end up in the result.
    const XSLTInputSource stylesheetInput(fromUTF8(stylesheetPath), session.manager);
    const XSLTInputSource sourceInput(static_cast<KestroNode *>(document), session.manager);
    for (const auto &param : params) {
      session.engine.setStylesheetParam(fromUTF8(param.first), fromUTF8(param.second));
    }
    XSLTResultTarget target(out, session.manager);
    session.engine.process(sourceInput, stylesheetInput, target, session.constructionContext,
                           session.executionContext);
  });
  result.output = out.str();
  return result;
}

RunnerResult StylesheetRunner::runFromTree(const std::string &stylesheet,
                                           const std::string &source) const {
  RunnerResult result;
  Session session(result.problems);
  applyLimits(session.executionContext);
  std::ostringstream out;
  guarded(result, [&]() {
    KestroDocument *document = parseSource(session, source);
    // Both trees come from the same helper, so the stylesheet also carries the system id
    // source.xml.
    KestroDocument *stylesheetDocument = parseSource(session, stylesheet);
    const XSLTInputSource stylesheetInput(static_cast<KestroNode *>(stylesheetDocument),
                                          session.manager);
    const XSLTInputSource sourceInput(static_cast<KestroNode *>(document), session.manager);
    XSLTResultTarget target(out, session.manager);
    session.engine.process(sourceInput, stylesheetInput, target, session.constructionContext,
                           session.executionContext);
  });
  result.output = out.str();
  return result;
}

std::vector<RunnerResult> StylesheetRunner::runTwice(const std::string &stylesheet,
                                                     const std::string &source1,
                                                     const std::string &source2) const {
  // Sized once and never grown, because the session's listener keeps a reference into the first
  // element. That listener serves the whole session, so problems from both transforms are
  // collected in results[0].
  std::vector<RunnerResult> results(2);
  Session session(results[0].problems);
  applyLimits(session.executionContext);
  StylesheetRoot *root = nullptr;
  guarded(results[0], [&]() {
    std::istringstream stylesheetStream(stylesheet);
    XSLTInputSource stylesheetInput(&stylesheetStream, session.manager);
    stylesheetInput.setSystemId(u"stylesheet.xsl");
    // Compiled once; the root is used by both passes below and must not outlive this session.
    root = session.engine.processStylesheet(stylesheetInput, session.constructionContext);
  });
  // Compilation failed: the message is in results[0].failure, and results[1] keeps its initial
  // values.
  if (root == nullptr) {
    return results;
  }
  const std::string *sources[] = {&source1, &source2};
  for (int i = 0; i < 2; ++i) {
    RunnerResult &result = results[static_cast<std::size_t>(i)];
    // Compilation has already set ok on results[0]; without this, a transform that failed would
    // still be reported as successful.
    result.ok = false;
    std::ostringstream out;
    // Each pass is guarded separately, so a library exception in the first does not keep the
    // second from running.
    guarded(result, [&]() {
      KestroDocument *document = parseSource(session, *sources[i]);
      const XSLTInputSource sourceInput(static_cast<KestroNode *>(document), session.manager);
      // Set on each pass because the context is reset at the end of the one before.
      session.executionContext.setStylesheetRoot(root);
      XSLTResultTarget target(out, session.manager);
      session.engine.process(sourceInput, target, session.executionContext);
    });
    result.output = out.str();
    // What one transform leaves must not reach the next.
    session.executionContext.setXSLTProcessor(nullptr);
    session.executionContext.reset();
    session.executionContext.setXSLTProcessor(&session.engine);
  }
  return results;
}

} // namespace kestro::testing
