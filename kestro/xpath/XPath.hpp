// A compiled XPath expression or match pattern.
#pragma once

#include "kestro/xpath/XPathExpression.hpp"
#include "kestro/xpath/XPathFunctionTable.hpp"

namespace tovra {
class Locator;
}

namespace kestro {

/// One compiled expression or match pattern: the op map built by the parser and the
/// place in a document or stylesheet it came from. Compiled once, it is evaluated
/// many times and holds no per-run state. The token texts it refers to are pooled by
/// the construction context that compiled it.
class XPath {
public:
  using Locator = tovra::Locator;

  explicit XPath(MemoryManager &manager, const Locator *locator = nullptr);
  XPath(const XPath &) = delete;
  XPath &operator=(const XPath &) = delete;
  ~XPath();

  /// A new XPath allocated from `manager`; destroy it with destroy().
  static XPath *create(MemoryManager &manager, const Locator *locator = nullptr);
  static void destroy(XPath *path);

  XPathExpression &getExpression() { return m_expression; }
  const XPathExpression &getExpression() const { return m_expression; }

  const Locator *getLocator() const { return m_locator; }
  void setLocator(const Locator *locator) { m_locator = locator; }

  bool getInStylesheet() const { return m_inStylesheet; }
  void setInStylesheet(bool inStylesheet) { m_inStylesheet = inStylesheet; }

  MemoryManager &getMemoryManager() const { return m_expression.getMemoryManager(); }

  /// The process-wide table of functions called through `opFunction`.
  static XPathFunctionTable &getFunctionTable() { return s_functions; }
  static bool isInstalledFunction(const KestroDOMString &name) {
    return s_functions.isInstalledFunction(name);
  }

  static XPathFunctionTable s_functions;

private:
  XPathExpression m_expression;
  const Locator *m_locator;
  bool m_inStylesheet;
};

} // namespace kestro
