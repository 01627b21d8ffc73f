// Running stylesheets with the extension functions and elements installed, for the
// tests of extensions inside transforms.
#pragma once

#include "../support/StylesheetRunner.hpp"
#include "../support/TestStrings.hpp"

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
#include "kestro/foundation/KestroMemMgrs.hpp"
#include "kestro/foundation/ProblemListener.hpp"
#include "kestro/foundation/XSLException.hpp"
#include "kestro/stylesheet/StylesheetConstructionContextDefault.hpp"
#include "kestro/stylesheet/StylesheetRoot.hpp"
#include "kestro/xpath/KestroQNameByValue.hpp"
#include "kestro/xpath/XObjectFactoryDefault.hpp"
#include "kestro/xpath/XPathFactoryDefault.hpp"
#include "tovra/framework/MemBufInputSource.hpp"
#include "tovra/sax/Locator.hpp"
#include "tovra/sax/SAXException.hpp"
#include "tovra/util/XMLException.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <algorithm>
#include <vector>

namespace kestro::testing {

/// Installs what the facade installs at start-up: the extension function tables
/// process-wide and the EXSLT elements, after the engine's own statics.
class InstalledExtensions {
public:
  // The initializer list builds the engine's statics before the body runs, so every table below is
  // installed into a library that is already initialised. The tables are process-wide, so one
  // object at a time is enough for a whole test suite.
  InstalledExtensions() : m_init(std::make_unique<XSLTInit>(KestroMemMgrs::getDefault())) {
    MemoryManager &manager = KestroMemMgrs::getDefault();
    KestroExtensionsInstaller::installGlobal(manager);
    KestroEXSLTCommonFunctionsInstaller::installGlobal(manager);
    KestroEXSLTDynamicFunctionsInstaller::installGlobal(manager);
    KestroEXSLTMathFunctionsInstaller::installGlobal(manager);
    KestroEXSLTSetFunctionsInstaller::installGlobal(manager);
    KestroEXSLTStringFunctionsInstaller::installGlobal(manager);
    KestroEXSLTDateTimeFunctionsInstaller::installGlobal(manager);
    KestroEXSLTElements::installGlobal();
  }
  // The body runs before the members are destroyed, so all tables are taken out while the engine's
  // statics still exist. The elements, installed last, go first.
  ~InstalledExtensions() {
    MemoryManager &manager = KestroMemMgrs::getDefault();
    KestroEXSLTElements::uninstallGlobal();
    KestroExtensionsInstaller::uninstallGlobal(manager);
    KestroEXSLTCommonFunctionsInstaller::uninstallGlobal(manager);
    KestroEXSLTDynamicFunctionsInstaller::uninstallGlobal(manager);
    KestroEXSLTMathFunctionsInstaller::uninstallGlobal(manager);
    KestroEXSLTSetFunctionsInstaller::uninstallGlobal(manager);
    KestroEXSLTStringFunctionsInstaller::uninstallGlobal(manager);
    KestroEXSLTDateTimeFunctionsInstaller::uninstallGlobal(manager);
  }

private:
  // Released after the destructor's body, which makes the engine's statics the last thing to go.
  std::unique_ptr<XSLTInit> m_init;
};

/// The stylesheet root element with the namespaces the tests use bound to their
/// usual prefixes, and the given extension element prefixes.
inline std::string extensionSheet(const std::string &body,
                                  const std::string &extensionPrefixes = "exsl func") {
  // The body is pasted in unchanged and must be well-formed on its own, using only the prefixes
  // bound here. The prefix list lands inside a single-quoted attribute, so it can't hold a single
  // quote, and each prefix in it needs a binding above. Functions need only the binding: str, set,
  // math, dyn and k work without being listed. Listing exsl and func is what makes their elements
  // instructions instead of literal result elements.
  return "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'"
         " xmlns:exsl='http://exslt.org/common' xmlns:func='http://exslt.org/functions'"
         " xmlns:str='http://exslt.org/strings' xmlns:set='http://exslt.org/sets'"
         " xmlns:math='http://exslt.org/math' xmlns:dyn='http://exslt.org/dynamic'"
         " xmlns:k='http://kestro.dev/kestro' xmlns:my='urn:my'"
         " extension-element-prefixes='" +
         extensionPrefixes + "'>" + body + "</xsl:stylesheet>";
}


/// The per-transform objects of one transform, as the facade builds them, with the
/// execution context within reach (output settings, availability questions).
class ExtensionSession {
public:
  // Members are built in the order of their declaration below, not by this list: the engine takes
  // references to the environment, the liaison and both factories, and the listener takes one to
  // m_result.problems, so those must exist first.
  ExtensionSession()
      : m_manager(KestroMemMgrs::getDefault()), m_liaison(m_domSupport, m_manager), m_env(m_manager),
        m_factory(XObjectFactoryDefault::create(m_manager, 10, 10, 10, 5)),
        m_xpathFactory(XPathFactoryDefault::create(m_manager)),
        m_stylesheetXPathFactory(XPathFactoryDefault::create(m_manager)),
        m_engine(m_manager, m_liaison, m_env, m_domSupport, *m_factory, *m_xpathFactory),
        m_executionContext(m_manager, &m_engine, &m_env, &m_domSupport, m_factory),
        m_listener(m_result.problems),
        m_constructionContextOwner(std::make_unique<StylesheetConstructionContextDefault>(
            m_manager, m_engine, *m_stylesheetXPathFactory)),
        m_constructionContext(*m_constructionContextOwner) {
    // The environment and the engine refer to each other. The engine took the environment in its
    // constructor, so the way back can be set only now.
    m_env.setProcessor(&m_engine);
    m_engine.setProblemListener(&m_listener);
  }
  // Teardown is ordered by hand because the factories are raw pointers: first the execution
  // context lets go of its state, then the construction context goes, then the factories are
  // destroyed.
  ~ExtensionSession() {
    try {
      // An exception leaving a destructor would end the test program, so a failing reset is
      // swallowed and the rest of the teardown still runs.
      m_executionContext.reset();
    } catch (...) {
    }
    // The compiled stylesheet goes before the factory of its expressions.
    m_constructionContextOwner.reset();
    XPathFactoryDefault::destroy(m_stylesheetXPathFactory);
    XPathFactoryDefault::destroy(m_xpathFactory);
    XObjectFactoryDefault::destroy(m_factory);
  }
  // The members hold references and pointers to one another, so a copy would still point into the
  // first session.
  ExtensionSession(const ExtensionSession &) = delete;
  ExtensionSession &operator=(const ExtensionSession &) = delete;

  StylesheetExecutionContextDefault &executionContext() { return m_executionContext; }

  /// Compiles; null (and the failure in result()) when that fails.
  StylesheetRoot *compile(const std::string &stylesheet) {
    // Stays null when the work throws. A returned root depends on the construction context, so it
    // is good only while the session lives. The ok flag of the result isn't touched here; only
    // run() sets it.
    StylesheetRoot *root = nullptr;
    guarded([&]() {
      std::istringstream stream(stylesheet);
      XSLTInputSource input(&stream, m_manager);
      // A stream has no name of its own, so the system id is given by hand.
      input.setSystemId(u"stylesheet.xsl");
      root = m_engine.processStylesheet(input, m_constructionContext);
    });
    return root;
  }

  /// Compiles and runs; the main result goes to result().output.
  const RunnerResult &run(const std::string &stylesheet, const std::string &source) {
    // Declared outside the guarded work so that whatever was written before a failure can still be
    // read into the result.
    std::ostringstream out;
    m_result.ok = guarded([&]() {
      tovra::MemBufInputSource input(reinterpret_cast<const tovra::XMLByte *>(source.data()),
                                     source.size(), "source.xml");
      // The source is parsed up front by the session's own liaison, and the engine then receives
      // the finished document node instead of text. A parse error is caught by the same guard as
      // an error in the transform.
      KestroDocument *document = m_liaison.parseXMLStream(input, KestroDOMString(u"source.xml"));
      std::istringstream stylesheetStream(stylesheet);
      XSLTInputSource stylesheetInput(&stylesheetStream, m_manager);
      stylesheetInput.setSystemId(u"stylesheet.xsl");
      const XSLTInputSource sourceInput(static_cast<KestroNode *>(document), m_manager);
      XSLTResultTarget target(out, m_manager);
      m_engine.process(sourceInput, stylesheetInput, target, m_constructionContext,
                       m_executionContext);
    });
    // Runs after success and failure alike: a transform that breaks off half-way leaves its
    // partial output beside the failure message. Problems from earlier calls on the same session
    // stay in the list.
    m_result.output = out.str();
    return m_result;
  }

  const RunnerResult &result() const { return m_result; }

private:
  // Turns each reported problem into a RunnerProblem. Only the classification and the message are
  // kept; source, node and locator are dropped, and the last three fields get fixed values.
  struct Listener : ProblemListener {
    explicit Listener(std::vector<RunnerProblem> &problems) : m_problems(problems) {}
    void problem(eSource, eClassification classification, const KestroDOMString &message,
                 const KestroNode *) override {
      m_problems.push_back(RunnerProblem{classification, narrow(message), std::string(), -1, -1});
    }
    void problem(eSource, eClassification classification, const KestroDOMString &message,
                 const Locator *, const KestroNode *) override {
      m_problems.push_back(RunnerProblem{classification, narrow(message), std::string(), -1, -1});
    }
    void setPrintWriter(ProblemListenerWriter *) override {}
    std::vector<RunnerProblem> &m_problems;
  };

  // Turns the two expected exception families into false plus a message in m_result.failure. Any
  // other exception passes through to the test. An earlier failure message isn't cleared on
  // success, so the returned flag is what counts.
  template <typename Work> bool guarded(Work &&work) {
    try {
      work();
      return true;
    } catch (const XSLException &error) {
      m_result.failure = narrow(error.getMessage());
    } catch (const tovra::SAXException &error) {
      m_result.failure = narrow(error.getMessage());
    }
    return false;
  }

  // Must stay ahead of m_listener, which keeps a reference to its problem list.
  RunnerResult m_result;
  MemoryManager &m_manager;
  KestroSourceTreeDOMSupport m_domSupport;
  KestroSourceTreeParserLiaison m_liaison;
  XSLTProcessorEnvSupportDefault m_env;
  XObjectFactoryDefault *m_factory;
  XPathFactoryDefault *m_xpathFactory;
  XPathFactoryDefault *m_stylesheetXPathFactory;
  XSLTEngineImpl m_engine;
  StylesheetExecutionContextDefault m_executionContext;
  Listener m_listener;
  // Held by pointer so that the destructor can drop it before the factories; the reference below
  // is only a shorthand for it.
  std::unique_ptr<StylesheetConstructionContextDefault> m_constructionContextOwner;
  StylesheetConstructionContextDefault &m_constructionContext;
};

/// A fresh directory under the system's temporary directory, removed with its
/// content at the end.
class TemporaryDirectory {
public:
  TemporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestro-exsl-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs the string's writable buffer,
    // and afterwards pattern holds the real name. ADD_FAILURE marks the test as failed but doesn't
    // stop it.
    if (mkdtemp(pattern.data()) == nullptr) {
      ADD_FAILURE() << "could not make a temporary directory";
    }
    m_path = pattern;
  }
  ~TemporaryDirectory() {
    // With an error code remove_all reports trouble instead of throwing a filesystem error, and
    // the code is ignored on purpose.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  const std::filesystem::path &path() const { return m_path; }
  // Builds the name only; nothing is created. An absolute argument would replace the directory
  // instead of being appended to it.
  std::string file(const std::string &relative) const { return (m_path / relative).string(); }

private:
  std::filesystem::path m_path;
};

// Binary mode keeps line ends as they are in the file. A file that can't be opened gives an empty
// string, just as an empty file does.
inline std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

/// Every regular file below `directory`, relative, sorted.
inline std::vector<std::string> filesBelow(const std::filesystem::path &directory) {
  std::vector<std::string> files;
  // Throws when the directory doesn't exist. Subdirectories are entered but not listed themselves,
  // so a file a.xml in out is reported as out/a.xml.
  for (const auto &entry : std::filesystem::recursive_directory_iterator(directory)) {
    if (entry.is_regular_file()) {
      files.push_back(std::filesystem::relative(entry.path(), directory).string());
    }
  }
  // The iterator's order is unspecified; sorting lets a test compare with a fixed list.
  std::sort(files.begin(), files.end());
  return files;
}

} // namespace kestro::testing
