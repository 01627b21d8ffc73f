/*
 * Runs one stylesheet over a fixed one-element source with the engine's objects assembled by hand,
 * so that a caller's entity resolver and context hook take effect before anything is parsed.
 * runHosted() builds factories, liaison, engine and contexts in dependency order, applies the
 * settings, then parses, compiles and transforms in one try block. Warnings reach the result
 * through a listener during the run, while an XSLException ends it and becomes the failure text.
 */
#include "HostedTransform.hpp"

#include "TestStrings.hpp"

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
#include "kestro/xpath/XObjectFactoryDefault.hpp"
#include "kestro/xpath/XPathFactoryDefault.hpp"
#include "tovra/framework/MemBufInputSource.hpp"

#include <memory>
#include <sstream>

namespace kestro::testing {

namespace {

class WarningRecorder : public ProblemListener {
public:
  explicit WarningRecorder(std::vector<std::string> &warnings) : m_warnings(warnings) {}
  void problem(eSource, eClassification classification, const KestroDOMString &message,
               const KestroNode *) override {
    record(classification, message);
  }
  void problem(eSource, eClassification classification, const KestroDOMString &message,
               const Locator *, const KestroNode *) override {
    record(classification, message);
  }
  void setPrintWriter(ProblemListenerWriter *) override {}

private:
  void record(eClassification classification, const KestroDOMString &message) {
    // Other classifications are dropped here; an error that stops the transform is reported
    // through the exception's message instead.
    if (classification == eWARNING) {
      m_warnings.push_back(narrow(message));
    }
  }
  // Borrowed from the result, which has to outlive the recorder.
  std::vector<std::string> &m_warnings;
};

// The factories come from create() and must go back through destroy(), so a plain delete by
// unique_ptr would not do.
struct FactoryDeleter {
  void operator()(XObjectFactoryDefault *factory) const { XObjectFactoryDefault::destroy(factory); }
  void operator()(XPathFactoryDefault *factory) const { XPathFactoryDefault::destroy(factory); }
};

} // namespace

HostedResult runHosted(const std::string &stylesheet, const std::string &stylesheetURI,
                       const HostSettings &settings) {
  MemoryManager &manager = KestroMemMgrs::getDefault();
  // Declared ahead of the engine objects so that it is destroyed after them.
  const XSLTInit init(manager);
  HostedResult result;
  // Declared so that everything compiled or built goes before the factories.
  const std::unique_ptr<XObjectFactoryDefault, FactoryDeleter> factory(
      XObjectFactoryDefault::create(manager, 10, 10, 10, 5));
  const std::unique_ptr<XPathFactoryDefault, FactoryDeleter> xpathFactory(
      XPathFactoryDefault::create(manager));
  // The engine and the stylesheet construction context each get an XPath factory of their own.
  const std::unique_ptr<XPathFactoryDefault, FactoryDeleter> stylesheetXPathFactory(
      XPathFactoryDefault::create(manager));
  KestroSourceTreeDOMSupport domSupport;
  KestroSourceTreeParserLiaison liaison(domSupport, manager);
  XSLTProcessorEnvSupportDefault env(manager);
  XSLTEngineImpl engine(manager, liaison, env, domSupport, *factory, *xpathFactory);
  StylesheetExecutionContextDefault executionContext(manager, &engine, &env, &domSupport,
                                                     factory.get());
  WarningRecorder recorder(result.warnings);
  StylesheetConstructionContextDefault constructionContext(manager, engine,
                                                           *stylesheetXPathFactory);
  // The engine takes env in its constructor, so the link back can only be made once both exist.
  env.setProcessor(&engine);
  engine.setProblemListener(&recorder);
  liaison.setEntityResolver(settings.entityResolver);
  // An empty function is skipped. The hook runs outside the try block, so whatever it throws goes
  // to the caller and not into result.failure.
  if (settings.setUpContext) {
    settings.setUpContext(executionContext);
  }
  std::ostringstream out;
  try {
    static const char s_source[] = "<r/>";
    tovra::MemBufInputSource input(reinterpret_cast<const tovra::XMLByte *>(s_source),
                                   sizeof s_source - 1, "source.xml");
    KestroDocument *document = liaison.parseXMLStream(input, KestroDOMString(u"source.xml"));
    std::istringstream stylesheetStream(stylesheet);
    XSLTInputSource stylesheetInput(&stylesheetStream, manager);
    stylesheetInput.setSystemId(KestroDOMString(stylesheetURI.c_str()).c_str());
    const XSLTInputSource sourceInput(reinterpret_cast<KestroNode *>(document), manager);
    XSLTResultTarget target(out, manager);
    engine.process(sourceInput, stylesheetInput, target, constructionContext, executionContext);
    // Reached only when process() returns normally.
    result.ok = true;
  } catch (const XSLException &error) {
    result.failure = narrow(error.getMessage());
  }
  // Taken after a failure too, so it holds whatever had been written by then.
  result.output = out.str();
  // Both contexts are reset while the engine and the factories still exist.
  executionContext.reset();
  constructionContext.reset();
  return result;
}

} // namespace kestro::testing
