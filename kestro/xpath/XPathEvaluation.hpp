// The evaluator behind XPath::execute and XPath::getMatchScore.
#pragma once

#include "kestro/foundation/KestroMessages.hpp"
#include "kestro/foundation/KestroVector.hpp"
#include "kestro/xpath/NodeRefListBase.hpp"
#include "kestro/xpath/XPath.hpp"

namespace kestro {

class KestroElement;
class KestroNode;
class MutableNodeRefList;
class XObjectFactory;

/// One evaluation of one compiled expression: walks the op map from a position with
/// a context node, in the result form the caller asks for. Made on the stack by
/// XPath for each call; it keeps nothing between calls. Every borrowed list and
/// string, and every pushed context node list, is given back by a guard.
class XPathEvaluation {
public:
  using MemberFunctionPtr = FormatterListener::MemberFunctionPtr;

  XPathEvaluation(const XPath &path, XPathExecutionContext &executionContext);

  XObjectPtr value(int position, KestroNode *node);
  bool boolean(int position, KestroNode *node);
  double number(int position, KestroNode *node);
  /// Appends the string form.
  void string(int position, KestroNode *node, KestroDOMString &result);
  void characters(int position, KestroNode *node, FormatterListener &listener,
                  MemberFunctionPtr function);
  /// Fills `result` and answers null, or answers the node-set value of a variable or
  /// function; anything else is an error.
  XObjectPtr nodes(int position, KestroNode *node, MutableNodeRefList &result);

  XPath::eMatchScore matchScore(KestroNode *node);
  /// The score of the pattern's alternative number `alternative` (from 0) alone.
  XPath::eMatchScore alternativeMatchScore(KestroNode *node, int alternative);
  /// Reads only the op map: no context is needed.
  static XPath::eQuickMatch quickMatchOf(const XPath &path, int alternative);
  /// Reads only the op map: no context is needed.
  static void targetDataOf(const XPath &path, XPath::TargetDataVectorType &targetData);

private:
  /// What an expression yields, as far as the op map tells before evaluating it.
  enum eStaticType { eBoolean, eNumber, eString, eNodeSet, eAny };

  class NodeTester;
  struct PatternStep;

  eStaticType staticType(int position) const;
  int next(int position) const { return m_expression.getNextOpCodePosition(position); }
  int op(int position) const { return m_expression.getOpCodeMapValue(position); }
  const XPathExpression::XToken &token(int index) const { return *m_expression.getToken(index); }

  double operand(int position, KestroNode *node);
  static bool isArithmetic(int code);
  static bool isComparison(int code);
  double arithmetic(int position, KestroNode *node);
  /// or / and, short-circuit.
  bool logical(int position, KestroNode *node);
  bool compare(int position, KestroNode *node);
  /// One relation whose left operand is not itself a relation.
  bool compareOnce(int position, KestroNode *node);
  /// The relation `code` between a boolean and the operand at `right`.
  bool compareBoolean(bool left, int code, int right, KestroNode *node);
  /// A comparison of a node-set with a boolean, number or string, node by node and
  /// without value objects.
  bool compareNodesWith(int nodesPosition, int otherPosition, int code, bool nodesOnLeft,
                        eStaticType otherType, KestroNode *node);
  /// Whether some node of `list` stands in relation `code` to `other` (an equality
  /// with a string) or else to `otherNumber`.
  bool someNodeCompares(const NodeRefListBase &list, int code, const KestroDOMString *other,
                        double otherNumber);
  /// The same for the nodes of one step from `node`, taken as the axis gives them.
  bool someStepNodeCompares(int stepPosition, KestroNode *node, int code,
                            const KestroDOMString &other);
  /// The step of a path that is one step along a forward axis without predicates
  /// (`name`, `@name`, `.`), whose nodes the axis gives in document order; else -1.
  int singleForwardStep(int position) const;
  bool compareNodeSets(int left, int right, int code, KestroNode *node);
  /// The relation with its sides swapped.
  static int turned(int code);
  /// The node's string value where the node already holds it whole, else null.
  const KestroDOMString *stringValueReference(const KestroNode &node) const;
  double numberOf(const KestroNode &node);
  XObjectPtr callFunction(int position, KestroNode *node);
  XObjectPtr callExtension(int position, KestroNode *node);
  XObjectPtr variable(int position);

  // Location paths and unions.
  void locationPath(int position, KestroNode *node, MutableNodeRefList &result);
  /// The steps from `first` up to, not including, the step at `stop` (-1: all).
  void pathSteps(int first, int stop, KestroNode *node, MutableNodeRefList &result);
  /// Whether a path, or a union, reaches any node: its last step stops at the first.
  bool pathHasNodes(int position, KestroNode *node);
  bool unionHasNodes(int position, KestroNode *node);
  /// The position after a step and its predicates.
  int stepEnd(int stepPosition) const;
  /// Whether one step from `node` has any node; `descendants` reads the step's node
  /// test on the descendant axis (for .//t).
  bool stepHasNodes(int stepPosition, KestroNode *node, bool descendants);
  /// Whether `candidate` passes every predicate from `predicatePosition`, each as a
  /// boolean; only for predicates that do not depend on positions.
  bool predicatesAccept(int predicatePosition, KestroNode *candidate);
  /// One step from one node, predicates applied, into `result` in document order;
  /// answers the position after the step.
  int step(int position, KestroNode *node, MutableNodeRefList &result);
  bool hasPredicates(int stepPosition) const;
  bool isPlainDescendantOrSelf(int stepPosition) const;
  /// descendant::t from every node of `from` (in document order), t being the node
  /// test of the child step at `childStep`.
  void descendantsOfEach(int childStep, const MutableNodeRefList &from, MutableNodeRefList &result);
  /// One step from every node of `from`, the union into `result`.
  int stepFromEach(int position, const MutableNodeRefList &from, bool oneTree,
                   MutableNodeRefList &result);
  /// Whether no predicate of the step can tell the context nodes' axes apart: none
  /// asks for a position, a size or a number.
  bool isPositionFree(int stepPosition) const;
  /// The same for one predicate.
  bool isPredicatePositionFree(int predicate) const;
  /// n for a predicate [n] with n a whole number from 1, written as a literal; else 0.
  NodeRefListBase::size_type literalPosition(int predicate) const;
  /// [test][n] over `list`, `test` free of positions: the n-th node that passes, or
  /// none; the test is not asked about the nodes after it.
  void keepNthPassing(int predicatePosition, NodeRefListBase::size_type wanted,
                      MutableNodeRefList &list);
  /// For the axes whose nodes overlap from one context node to the next: the union
  /// of the step from every node of `from` (in document order, one tree), gathered
  /// once, predicates applied once. False for any other axis.
  bool unionOfAxis(int position, const MutableNodeRefList &from, MutableNodeRefList &result);
  /// A child or attribute step without predicates from every node of `from` (in
  /// document order, one tree), the union into `result`.
  void ownNodesOfEach(int position, const MutableNodeRefList &from, MutableNodeRefList &result);
  /// Sorts a list of distinct nodes of one tree into document order, unless it
  /// already is in (reverse) document order.
  void putInDocumentOrder(MutableNodeRefList &list);
  /// The candidates of one step from one node, in axis order; with a `limit`, only
  /// the first `limit` of them.
  int collect(int position, KestroNode *node, MutableNodeRefList &list,
              NodeRefListBase::size_type limit = NodeRefListBase::npos);
  static bool isAxis(int code);
  static bool isReverseAxis(int code);
  /// Hands the nodes of one axis from `node`, in axis order, to `visit` until it
  /// answers true; answers whether it did.
  template <class Visit> bool walkAxis(int code, KestroNode &node, Visit &visit);
  template <class Visit> bool walkNamespaces(KestroNode &node, Visit &visit);
  /// The nearest declaration of each prefix in scope at `element`, from the element
  /// upwards, each element's from last to first.
  void collectDeclarationsInScope(const KestroElement &element,
                                  KestroVector<KestroNode *> &declarations) const;
  /// How many candidates, in axis order, the step's first predicate can keep at
  /// most; npos when it does not say.
  NodeRefListBase::size_type positionalBound(int stepPosition) const;
  /// A child or sibling step whose first predicate is [last()]: its one node into
  /// `list`, found from the far end of the axis. False for any other step.
  bool lastOfSiblings(int stepPosition, KestroNode *node, MutableNodeRefList &list);
  int applyPredicates(int position, MutableNodeRefList &list);
  /// Document order of two nodes; `sameTree` lets indexed nodes be compared by
  /// their indexes alone.
  bool follows(const KestroNode &later, const KestroNode &earlier, bool sameTree) const;
  void filter(int predicatePosition, MutableNodeRefList &list);
  void unionOf(int position, KestroNode *node, MutableNodeRefList &result);
  KestroNode *firstNode(int position, KestroNode *node, MutableNodeRefList &scratch,
                        XObjectPtr &holder);

  // The inlined core functions.
  double count(int position, KestroNode *node);
  double sum(int position, KestroNode *node);
  double stringLength(int position, KestroNode *node);
  const KestroDOMString &nameFunction(int position, KestroNode *node);
  static const KestroDOMString &nameOf(const KestroNode *node);
  static const KestroDOMString &localNameOf(const KestroNode *node);

  // Patterns.
  XPath::eMatchScore alternativeScore(int position, KestroNode *node);
  bool matchFrom(const PatternStep *steps, int index, KestroNode *node, bool &stepMatched);
  XPath::eMatchScore stepScore(const PatternStep &patternStep, KestroNode *node);
  bool stepPredicatesAccept(int stepPosition, int predicatePosition, KestroNode *node);
  bool isFoundInStep(int stepPosition, KestroNode *node);
  bool isNthLikeChild(int stepPosition, double wanted, KestroNode *node);

  [[noreturn]] void error(KestroMessages::Codes code, const KestroNode *node,
                          const KestroDOMString *text = nullptr) const;
  [[noreturn]] void error(KestroMessages::Codes code, const KestroNode *node, int number) const;

  const XPath &m_path;
  const XPathExpression &m_expression;
  XPathExecutionContext &m_context;
  XObjectFactory &m_factory;
  const bool m_stripping;
};

} // namespace kestro
