// A compiled XPath expression or match pattern, and its evaluation.
#pragma once

#include "kestro/foundation/KestroVector.hpp"
#include "kestro/serializer/FormatterListener.hpp"
#include "kestro/xpath/XObjectPtr.hpp"
#include "kestro/xpath/XPathExpression.hpp"
#include "kestro/xpath/XPathFunctionTable.hpp"

#include <cassert>
#include <cstddef>

namespace tovra {
class Locator;
}

namespace kestro {

class Function;
class KestroNode;
class XPathConstructionContext;
class MutableNodeRefList;
class NodeRefListBase;
class PrefixResolver;
class XPathExecutionContext;

/// One compiled expression or match pattern: the op map built by the parser and the
/// place in a document or stylesheet it came from. Compiled once, it is evaluated
/// many times and holds no per-run state: everything an evaluation changes lives in
/// the execution context, and every push an evaluation makes is undone before it
/// returns, also when an exception passes. The token texts it refers to are pooled
/// by the construction context that compiled it.
///
/// Each evaluation comes in six result forms, so that a caller who wants a boolean,
/// a number or a string gets it without a value object being made on the way: a
/// value, a bool, a double, a string (appended to the caller's), characters sent to
/// a listener, or nodes put into the caller's list.
class XPath {
public:
  using Locator = tovra::Locator;
  using MemberFunctionPtr = FormatterListener::MemberFunctionPtr;

  /// Match scores; getMatchScoreValue gives the priority each stands for.
  enum eMatchScore {
    eMatchScoreNone = 0,
    eMatchScoreNodeTest = 1,
    eMatchScoreNSWild = 2,
    eMatchScoreQName = 3,
    eMatchScoreOther = 4,
    scoreNone = eMatchScoreNone,
    scoreNodeTest = eMatchScoreNodeTest,
    scoreNamespaceWildcard = eMatchScoreNSWild,
    scoreName = eMatchScoreQName,
    scoreOther = eMatchScoreOther
  };

  enum eTargetType { targetAttribute = 0, targetElement = 1, targetAny = 2, targetOther = 3 };

  /// What one alternative of a pattern can match: the node name (or a pseudo-name),
  /// the alternative's default score and the kind of node.
  class TargetData {
  public:
    TargetData() = default;
    TargetData(const KestroDOMChar *name, eMatchScore score, eTargetType targetType)
        : m_string(name), m_priority(score), m_targetType(targetType) {}

    /// A static or pooled terminated string; null when the alternative names nothing.
    const KestroDOMChar *getString() const { return m_string; }
    eMatchScore getDefaultPriority() const { return m_priority; }
    eTargetType getTargetType() const { return m_targetType; }

  private:
    const KestroDOMChar *m_string = nullptr;
    eMatchScore m_priority = eMatchScoreNone;
    eTargetType m_targetType = targetOther;
  };

  using TargetDataVectorType = KestroVector<TargetData>;

  /// Tests elements against one name test of a whitespace-stripping declaration:
  /// `*`, `name`, `p:*` or `p:name`. Its score is that of the test (1, 3, 2 or 3);
  /// an invalid name or an undeclared prefix is reported as an XPath error through
  /// the construction context and thrown.
  class NodeTester {
  public:
    NodeTester(const KestroDOMString &nameTest, XPathConstructionContext &constructionContext,
               const PrefixResolver &resolver, const Locator *locator = nullptr);
    NodeTester(const NodeTester &other);
    NodeTester &operator=(const NodeTester &) = delete;

    eMatchScore getScore() const { return m_score; }
    /// What the test names, for callers that index tests by name: the namespace and
    /// local name, and whether either is a wildcard.
    const KestroDOMString &getNamespace() const { return m_namespace; }
    const KestroDOMString &getLocalName() const { return m_localName; }
    bool isAnyNamespace() const { return m_anyNamespace; }
    bool isAnyLocalName() const { return m_anyLocalName; }
    /// The score for `node`: the test's score for a matching element, else none.
    eMatchScore operator()(const KestroNode &node) const;

  private:
    KestroDOMString m_namespace;
    KestroDOMString m_localName;
    bool m_anyLocalName = false;
    bool m_anyNamespace = false;
    eMatchScore m_score = eMatchScoreNone;
  };

  static const KestroDOMChar PSEUDONAME_ANY[];     ///< "*"
  static const KestroDOMChar PSEUDONAME_ROOT[];    ///< "/"
  static const KestroDOMChar PSEUDONAME_TEXT[];    ///< "#text"
  static const KestroDOMChar PSEUDONAME_COMMENT[]; ///< "#comment"
  static const KestroDOMChar PSEUDONAME_PI[];      ///< "#pi"
  static const KestroDOMChar PSEUDONAME_OTHER[];   ///< "*"
  static const KestroDOMChar PSEUDONAME_NODE[];    ///< "#node"

  explicit XPath(MemoryManager &manager, const Locator *locator = nullptr);
  XPath(const XPath &) = delete;
  XPath &operator=(const XPath &) = delete;
  ~XPath();

  /// A new XPath allocated from `manager`; destroy it with destroy().
  static XPath *create(MemoryManager &manager, const Locator *locator = nullptr);
  static void destroy(XPath *path);

  // --- evaluation at the context's current node -----------------------------------------

  XObjectPtr execute(XPathExecutionContext &executionContext) const;
  void execute(XPathExecutionContext &executionContext, bool &result) const;
  void execute(XPathExecutionContext &executionContext, double &result) const;
  /// Appends the string form to `result`.
  void execute(XPathExecutionContext &executionContext, KestroDOMString &result) const;
  /// Sends the string form to `(listener.*function)` (nothing for an empty string).
  void execute(XPathExecutionContext &executionContext, FormatterListener &listener,
               MemberFunctionPtr function) const;
  /// Puts a node-set result into `result` and answers null; a function or variable
  /// whose value is a node-set answers that value instead, leaving `result` alone.
  /// Any other result is an error ("The expression does not evaluate to a node-set.").
  XObjectPtr execute(XPathExecutionContext &executionContext, MutableNodeRefList &result) const;

  // --- the same with `resolver` as the context's prefix resolver meanwhile ---------------

  XObjectPtr execute(const PrefixResolver &resolver, XPathExecutionContext &executionContext) const;
  void execute(const PrefixResolver &resolver, XPathExecutionContext &executionContext,
               bool &result) const;
  void execute(const PrefixResolver &resolver, XPathExecutionContext &executionContext,
               double &result) const;
  void execute(const PrefixResolver &resolver, XPathExecutionContext &executionContext,
               KestroDOMString &result) const;
  void execute(const PrefixResolver &resolver, XPathExecutionContext &executionContext,
               FormatterListener &listener, MemberFunctionPtr function) const;
  XObjectPtr execute(const PrefixResolver &resolver, XPathExecutionContext &executionContext,
                     MutableNodeRefList &result) const;

  // --- ... and with `node` pushed as the current node meanwhile ---------------------------

  XObjectPtr execute(KestroNode *node, const PrefixResolver &resolver,
                     XPathExecutionContext &executionContext) const;
  void execute(KestroNode *node, const PrefixResolver &resolver,
               XPathExecutionContext &executionContext, bool &result) const;
  void execute(KestroNode *node, const PrefixResolver &resolver,
               XPathExecutionContext &executionContext, double &result) const;
  void execute(KestroNode *node, const PrefixResolver &resolver,
               XPathExecutionContext &executionContext, KestroDOMString &result) const;
  void execute(KestroNode *node, const PrefixResolver &resolver,
               XPathExecutionContext &executionContext, FormatterListener &listener,
               MemberFunctionPtr function) const;
  XObjectPtr execute(KestroNode *node, const PrefixResolver &resolver,
                     XPathExecutionContext &executionContext, MutableNodeRefList &result) const;

  // --- ... and with `contextNodeList` pushed as the context node list meanwhile -----------

  XObjectPtr execute(KestroNode *node, const PrefixResolver &resolver,
                     const NodeRefListBase &contextNodeList,
                     XPathExecutionContext &executionContext) const;
  void execute(KestroNode *node, const PrefixResolver &resolver,
               const NodeRefListBase &contextNodeList, XPathExecutionContext &executionContext,
               bool &result) const;
  void execute(KestroNode *node, const PrefixResolver &resolver,
               const NodeRefListBase &contextNodeList, XPathExecutionContext &executionContext,
               double &result) const;
  void execute(KestroNode *node, const PrefixResolver &resolver,
               const NodeRefListBase &contextNodeList, XPathExecutionContext &executionContext,
               KestroDOMString &result) const;
  void execute(KestroNode *node, const PrefixResolver &resolver,
               const NodeRefListBase &contextNodeList, XPathExecutionContext &executionContext,
               FormatterListener &listener, MemberFunctionPtr function) const;
  XObjectPtr execute(KestroNode *node, const PrefixResolver &resolver,
                     const NodeRefListBase &contextNodeList,
                     XPathExecutionContext &executionContext, MutableNodeRefList &result) const;

  /// The value of the expression that starts two entries after `opPosition` (the
  /// expression of a predicate), with `node` as the context node.
  XObjectPtr predicate(KestroNode *node, int opPosition,
                       XPathExecutionContext &executionContext) const;

  // --- match patterns -----------------------------------------------------------------------

  /// How well `node` matches this pattern: the best score of its alternatives, or
  /// eMatchScoreNone. On an ordinary expression this is an error.
  eMatchScore getMatchScore(KestroNode *node, XPathExecutionContext &executionContext) const;
  eMatchScore getMatchScore(KestroNode *node, const PrefixResolver &resolver,
                            XPathExecutionContext &executionContext) const;
  /// What a one-step alternative without predicates tests when its score follows from
  /// the kind of the node alone; eQuickNone when the alternative has to be evaluated.
  enum eQuickMatch { eQuickNone, eQuickAnyElement, eQuickText, eQuickComment };
  eQuickMatch getQuickMatch(int alternative) const;
  /// The score evaluating such an alternative (not eQuickNone) gives for `node`.
  static eMatchScore getQuickMatchScore(eQuickMatch quick, const KestroNode &node,
                                        XPathExecutionContext &executionContext);

  /// The score of one alternative (counted from 0, in the order of getTargetData) alone.
  eMatchScore getAlternativeMatchScore(KestroNode *node, int alternative,
                                       const PrefixResolver &resolver,
                                       XPathExecutionContext &executionContext) const;

  /// Appends what each alternative of the pattern can match.
  void getTargetData(TargetDataVectorType &targetData) const;

  /// The priority a score stands for: -Infinity, -0.5, -0.25, 0 and 0.5; 0 for any
  /// other value.
  static double getMatchScoreValue(eMatchScore score);

  // --- the compiled form ----------------------------------------------------------------------

  // Only a path's compiler changes its expression, before anything shares it.
  XPathExpression &getExpression() {
    assert(m_body->m_uses == 1);
    return m_body->m_expression;
  }
  const XPathExpression &getExpression() const { return m_body->m_expression; }

  // Makes this path use other's compiled expression instead of its own; neither may be
  // compiled again afterwards. Both paths must come from the same memory manager.
  void shareExpression(const XPath &other);

  const Locator *getLocator() const { return m_locator; }
  void setLocator(const Locator *locator) { m_locator = locator; }

  bool getInStylesheet() const { return m_inStylesheet; }
  void setInStylesheet(bool inStylesheet) { m_inStylesheet = inStylesheet; }

  void shrink() { getExpression().shrink(); }

  MemoryManager &getMemoryManager() const { return m_body->m_expression.getMemoryManager(); }

  // --- the process-wide function table ---------------------------------------------------------

  /// Gives the table `manager` and fills it; the start of the library calls this.
  static void initialize(MemoryManager &manager);
  static void terminate();

  static void installFunction(const KestroDOMString &name, const Function &function) {
    s_functions.InstallFunction(name, function);
  }
  static void installFunction(const KestroDOMChar *name, const Function &function) {
    s_functions.InstallFunction(name, function);
  }
  static bool uninstallFunction(const KestroDOMString &name) {
    return s_functions.UninstallFunction(name);
  }
  static bool uninstallFunction(const KestroDOMChar *name) {
    return s_functions.UninstallFunction(name);
  }
  static bool isInstalledFunction(const KestroDOMString &name) {
    return s_functions.isInstalledFunction(name);
  }
  static XPathFunctionTable &getFunctionTable() { return s_functions; }

  static XPathFunctionTable s_functions;

private:
  // A large stylesheet compiles the same text many times over; the paths then hold one
  // expression between them, freed with the last of them.
  struct Body {
    explicit Body(MemoryManager &manager) : m_expression(manager) {}
    XPathExpression m_expression;
    std::size_t m_uses = 1;
  };

  static Body *createBody(MemoryManager &manager);
  static void releaseBody(Body *body) noexcept;

  Body *m_body;
  const Locator *m_locator;
  bool m_inStylesheet;
};

} // namespace kestro
