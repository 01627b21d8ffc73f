// Evaluating expressions that call the extension functions, for the extension tests.
#pragma once

#include "kestro/dom/DOMSupport.hpp"
#include "kestro/dom/KestroDocument.hpp"
#include "kestro/dom/KestroNamedNodeMap.hpp"
#include "kestro/extensions/KestroEXSLTCommonFunctionsInstaller.hpp"
#include "kestro/extensions/KestroEXSLTDateTimeFunctionsInstaller.hpp"
#include "kestro/extensions/KestroEXSLTDynamicFunctionsInstaller.hpp"
#include "kestro/extensions/KestroEXSLTMathFunctionsInstaller.hpp"
#include "kestro/extensions/KestroEXSLTSetFunctionsInstaller.hpp"
#include "kestro/extensions/KestroEXSLTStringFunctionsInstaller.hpp"
#include "kestro/extensions/KestroExtensionNamespaces.hpp"
#include "kestro/extensions/KestroExtensionsInstaller.hpp"
#include "kestro/foundation/KestroXPathException.hpp"
#include "kestro/xpath/NodeRefList.hpp"
#include "kestro/xpath/XObjectFactoryDefault.hpp"
#include "kestro/xpath/XPath.hpp"
#include "kestro/xpath/XPathConstructionContextDefault.hpp"
#include "kestro/xpath/XPathEnvSupportDefault.hpp"
#include "kestro/xpath/XPathEvaluator.hpp"
#include "kestro/xpath/XPathExecutionContextDefault.hpp"
#include "kestro/xpath/XPathProcessorImpl.hpp"
#include "tests/support/EvalTestContext.hpp"
#include "tests/support/ValueTestDocuments.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace kestro::testing {

inline std::u16string u16(const KestroDOMString &text) {
  return std::u16string(text.c_str(), text.length());
}

inline std::string narrowOf(const std::u16string &text) {
  return toNarrow(KestroDOMString(text.c_str()));
}

/// A node's `id` attribute, or its label when it has none.
inline std::string idOf(const KestroNode *node) {
  if (node != nullptr && node->getAttributes() != nullptr) {
    if (const KestroNode *id = node->getAttributes()->getNamedItem(KestroDOMString(u"id"))) {
      return toNarrow(id->getNodeValue());
    }
  }
  return label(node);
}

inline std::string ids(const NodeRefListBase &nodes) {
  std::string result;
  for (NodeRefListBase::size_type i = 0; i < nodes.getLength(); ++i) {
    result += (i == 0 ? "" : " ") + idOf(nodes.item(i));
  }
  return result;
}

/// Binds the prefixes the tests use: p (urn:p), k (the library's namespace) and the EXSLT
/// prefixes exsl, math, set, str, dyn and date.
inline void bindExtensionPrefixes(EvalPrefixResolver &resolver) {
  resolver.bind("p", "urn:p");
  resolver.bind("k", toNarrow(KestroDOMString(KestroExtensionNamespaces::s_kestroNamespace)));
  resolver.bind("exsl",
                toNarrow(KestroDOMString(KestroExtensionNamespaces::s_exsltCommonNamespace)));
  resolver.bind("math", toNarrow(KestroDOMString(KestroExtensionNamespaces::s_exsltMathNamespace)));
  resolver.bind("set", toNarrow(KestroDOMString(KestroExtensionNamespaces::s_exsltSetsNamespace)));
  resolver.bind("str",
                toNarrow(KestroDOMString(KestroExtensionNamespaces::s_exsltStringsNamespace)));
  resolver.bind("dyn",
                toNarrow(KestroDOMString(KestroExtensionNamespaces::s_exsltDynamicNamespace)));
  resolver.bind("date",
                toNarrow(KestroDOMString(KestroExtensionNamespaces::s_exsltDateTimeNamespace)));
}

/// Every module the library installs, globally, for the life of a test program.
inline void installAllGlobal() {
  MemoryManager &manager = KestroMemMgrs::getDefault();
  KestroExtensionsInstaller::installGlobal(manager);
  KestroEXSLTCommonFunctionsInstaller::installGlobal(manager);
  KestroEXSLTDynamicFunctionsInstaller::installGlobal(manager);
  KestroEXSLTMathFunctionsInstaller::installGlobal(manager);
  KestroEXSLTSetFunctionsInstaller::installGlobal(manager);
  KestroEXSLTStringFunctionsInstaller::installGlobal(manager);
  KestroEXSLTDateTimeFunctionsInstaller::installGlobal(manager);
}

inline void uninstallAllGlobal() {
  MemoryManager &manager = KestroMemMgrs::getDefault();
  KestroExtensionsInstaller::uninstallGlobal(manager);
  KestroEXSLTCommonFunctionsInstaller::uninstallGlobal(manager);
  KestroEXSLTDynamicFunctionsInstaller::uninstallGlobal(manager);
  KestroEXSLTMathFunctionsInstaller::uninstallGlobal(manager);
  KestroEXSLTSetFunctionsInstaller::uninstallGlobal(manager);
  KestroEXSLTStringFunctionsInstaller::uninstallGlobal(manager);
  KestroEXSLTDateTimeFunctionsInstaller::uninstallGlobal(manager);
}

/// A fixture that evaluates through the stand-alone evaluator with every module
/// installed globally, over one parsed document per test suite.
class GlobalExtensionTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    XPathEvaluator::initialize(KestroMemMgrs::getDefault());
    installAllGlobal();
    s_documents = new ValueTestDocuments();
  }
  static void TearDownTestSuite() {
    delete s_documents;
    s_documents = nullptr;
    uninstallAllGlobal();
    XPathEvaluator::terminate();
  }

  GlobalExtensionTest() { bindExtensionPrefixes(m_resolver); }

  KestroDocument *parse(const std::string &xml) { return s_documents->parse(xml); }

  /// The value at `node`; it lives until the next evaluation.
  XObjectPtr value(const std::u16string &expression, KestroNode *node) {
    return m_evaluator.evaluate(m_domSupport, node, expression.c_str(), m_resolver);
  }
  /// The string form of the value at `node`.
  std::u16string str(const std::u16string &expression, KestroNode *node) {
    return u16(value(expression, node)->str());
  }
  /// The type of the value and its string form, as "type:string".
  std::u16string typed(const std::u16string &expression, KestroNode *node) {
    const XObjectPtr result = value(expression, node);
    return u16(result->getTypeString()) + u":" + u16(result->str());
  }
  /// The nodes of a node-set value in list order, each shown by its `id` attribute
  /// when it has one and by its label otherwise.
  std::string nodes(const std::u16string &expression, KestroNode *node) {
    const XObjectPtr result = value(expression, node);
    return ids(result->nodeset());
  }
  /// The string values of a node-set value's nodes in list order, each followed by
  /// '|', with the nodes' names checked to be `name`.
  std::u16string pieces(const std::u16string &expression, KestroNode *node,
                        const std::u16string &name = u"token") {
    const XObjectPtr result = value(expression, node);
    const NodeRefListBase &found = result->nodeset();
    std::u16string joined;
    for (NodeRefListBase::size_type i = 0; i < found.getLength(); ++i) {
      KestroDOMString text;
      XObject::string(*found.item(i), text);
      joined += u16(text) + u"|";
      EXPECT_EQ(u16(found.item(i)->getNodeName()), name);
    }
    return joined;
  }
  /// The message of the error the evaluation ends in, or "no error".
  std::string error(const std::u16string &expression, KestroNode *node) {
    try {
      value(expression, node);
    } catch (const XSLException &failure) {
      return toNarrow(failure.getMessage());
    }
    return "no error";
  }

  static ValueTestDocuments *s_documents;
  DOMSupportDefault m_domSupport;
  XPathEvaluator m_evaluator;
  EvalPrefixResolver m_resolver;
};

inline ValueTestDocuments *GlobalExtensionTest::s_documents = nullptr;

/// An environment that records what is reported to it and then does what the
/// default environment does (errors still throw).
class RecordingEnvSupport : public XPathEnvSupportDefault {
public:
  void problem(eSource source, eClassification classification, const KestroDOMString &message,
               const KestroNode *node) override {
    record(classification, message);
    XPathEnvSupportDefault::problem(source, classification, message, node);
  }
  void problem(eSource source, eClassification classification, const KestroDOMString &message,
               const Locator *locator, const KestroNode *node) override {
    record(classification, message);
    XPathEnvSupportDefault::problem(source, classification, message, locator, node);
  }
  std::vector<std::string> warnings;
  std::vector<std::string> errors;

private:
  void record(eClassification classification, const KestroDOMString &message) {
    (classification == eERROR ? errors : warnings).push_back(toNarrow(message));
  }
};

/// A stand-alone context whose variables come from a map, so that a test can bind
/// result tree fragments, strings and self-referring expression texts.
class VariableExecutionContext : public XPathExecutionContextDefault {
public:
  using XPathExecutionContextDefault::XPathExecutionContextDefault;
  XObjectPtr getVariable(const KestroQName &name, const Locator *locator) override {
    const auto found = variables.find(u16(name.getLocalPart()));
    if (found == variables.end()) {
      return XPathExecutionContextDefault::getVariable(name, locator);
    }
    return found->second;
  }
  std::map<std::u16string, XObjectPtr> variables;
};

/// Evaluation in an environment of its own, with functions installed locally (or
/// not at all), warnings recorded and variables bound.
class LocalHarness {
public:
  LocalHarness()
      : m_factory(KestroMemMgrs::getDefault()), m_context(m_env, m_domSupport, m_factory) {
    bindExtensionPrefixes(resolver);
  }
  ~LocalHarness() {
    m_context.variables.clear();
    m_context.reset();
    m_factory.reset();
  }

  XObjectPtr value(const std::u16string &expression, KestroNode *node) {
    m_paths.push_back(std::make_unique<XPath>(KestroMemMgrs::getDefault()));
    m_sources.push_back(std::make_unique<KestroDOMString>(expression.c_str()));
    XPathProcessorImpl processor(KestroMemMgrs::getDefault());
    processor.initXPath(*m_paths.back(), m_construction, *m_sources.back(), resolver);
    return m_paths.back()->execute(node, resolver, m_context);
  }
  std::u16string str(const std::u16string &expression, KestroNode *node) {
    return u16(value(expression, node)->str());
  }
  std::string error(const std::u16string &expression, KestroNode *node) {
    try {
      value(expression, node);
    } catch (const XSLException &failure) {
      return toNarrow(failure.getMessage());
    }
    return "no error";
  }

  RecordingEnvSupport &env() { return m_env; }
  VariableExecutionContext &context() { return m_context; }
  XObjectFactory &factory() { return m_factory; }

  EvalPrefixResolver resolver;

private:
  RecordingEnvSupport m_env;
  DOMSupportDefault m_domSupport;
  XObjectFactoryDefault m_factory;
  VariableExecutionContext m_context;
  XPathConstructionContextDefault m_construction;
  std::vector<std::unique_ptr<KestroDOMString>> m_sources;
  std::vector<std::unique_ptr<XPath>> m_paths;
};

} // namespace kestro::testing
