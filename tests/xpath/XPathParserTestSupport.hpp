// Shared fixtures of the XPath compiler tests: a construction context over a real
// string pool that records the problems reported to it, and a table resolver.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/KestroDOMStringCache.hpp"
#include "kestro/foundation/KestroDOMStringPool.hpp"
#include "kestro/xpath/PrefixResolver.hpp"
#include "kestro/xpath/XPath.hpp"
#include "kestro/xpath/XPathConstructionContext.hpp"
#include "kestro/xpath/XPathParserException.hpp"
#include "kestro/xpath/XPathProcessorImpl.hpp"
#include "tests/support/TestStrings.hpp"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kestro {
namespace testing {

inline std::u16string wide(const std::string &text) {
  return std::u16string(text.begin(), text.end());
}

/// Pools strings for real and keeps every problem it is told about. It does not
/// throw: the compiler must throw by itself after reporting.
class RecordingConstructionContext : public XPathConstructionContext {
public:
  struct Report {
    ProblemListenerBase::eSource source;
    ProblemListenerBase::eClassification classification;
    std::string message;
    const Locator *locator;
  };

  RecordingConstructionContext()
      : XPathConstructionContext(KestroMemMgrs::getDefault()), m_pool(getMemoryManager()),
        m_cache(getMemoryManager(), 10) {}

  void problem(eSource source, eClassification classification, const KestroDOMString &message,
               const KestroNode *) override {
    m_reports.push_back(Report{source, classification, narrow(message), nullptr});
  }
  void problem(eSource source, eClassification classification, const KestroDOMString &message,
               const Locator *locator, const KestroNode *) override {
    m_reports.push_back(Report{source, classification, narrow(message), locator});
  }
  void reset() override { m_cache.reset(); }
  const KestroDOMString &getPooledString(const KestroDOMString &text) override {
    return m_pool.get(text);
  }
  const KestroDOMString &getPooledString(const KestroDOMChar *text,
                                         KestroDOMString::size_type length) override {
    return m_pool.get(text, length);
  }
  KestroDOMString &getCachedString() override { return m_cache.get(); }
  bool releaseCachedString(KestroDOMString &text) override { return m_cache.release(text); }

  const std::vector<Report> &reports() const { return m_reports; }

private:
  KestroDOMStringPool m_pool;
  KestroDOMStringCache m_cache;
  std::vector<Report> m_reports;
};

/// Answers prefixes from a fixed table.
class TableResolver : public PrefixResolver {
public:
  TableResolver() : m_uri(KestroMemMgrs::getDefault()) {}

  void bind(const std::string &prefix, const std::string &uri) {
    m_bindings[wide(prefix)] =
        std::make_unique<KestroDOMString>(wide(uri).c_str(), KestroMemMgrs::getDefault());
  }

  const KestroDOMString *getNamespaceForPrefix(const KestroDOMString &prefix) const override {
    ++m_lookups;
    const auto found = m_bindings.find(std::u16string(prefix.c_str(), prefix.length()));
    return found == m_bindings.end() ? nullptr : found->second.get();
  }
  const KestroDOMString &getURI() const override { return m_uri; }

  int lookups() const { return m_lookups; }

private:
  std::map<std::u16string, std::unique_ptr<KestroDOMString>> m_bindings;
  KestroDOMString m_uri;
  mutable int m_lookups = 0;
};

/// The outcome of one compilation: the op map (its meaningful entries) and the
/// token texts, or the error text.
struct Compiled {
  bool ok = false;
  std::vector<int> opMap;
  std::vector<std::string> tokens;
  std::vector<double> numbers;
  std::string error;
};

struct CompileOptions {
  bool pattern = false;
  bool allowVariables = true;
  bool allowKey = true;
};

inline Compiled compile(RecordingConstructionContext &context, const TableResolver &resolver,
                        const std::string &text, CompileOptions options = {}) {
  MemoryManager &manager = KestroMemMgrs::getDefault();
  XPathProcessorImpl processor(manager);
  XPath path(manager);
  const KestroDOMString source(wide(text).c_str(), manager);
  Compiled result;
  try {
    if (options.pattern) {
      processor.initMatchPattern(path, context, source, resolver, nullptr, options.allowVariables,
                                 options.allowKey);
    } else {
      processor.initXPath(path, context, source, resolver, nullptr, options.allowVariables,
                          options.allowKey);
    }
  } catch (const XPathParserException &e) {
    result.error = narrow(e.getMessage());
    return result;
  }
  const XPathExpression &expression = path.getExpression();
  result.ok = true;
  for (int i = 0; i < expression.opCodeMapLength(); ++i) {
    result.opMap.push_back(expression.getOpCodeMapValue(i));
  }
  for (int i = 0; i < expression.tokenQueueSize(); ++i) {
    result.tokens.push_back(narrow(expression.getToken(i)->str()));
  }
  for (int i = 0; i < expression.numberLiteralCount(); ++i) {
    result.numbers.push_back(expression.getNumberLiteral(i));
  }
  return result;
}

/// The first line of an error text: the message itself, without the source text and
/// the remaining tokens.
inline std::string firstLine(const std::string &text) { return text.substr(0, text.find('\n')); }

} // namespace testing
} // namespace kestro
