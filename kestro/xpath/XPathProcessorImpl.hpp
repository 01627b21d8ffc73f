// The XPath 1.0 tokenizer and recursive-descent parser.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/KestroMessages.hpp"
#include "kestro/foundation/KestroVector.hpp"
#include "kestro/xpath/XPathExpression.hpp"
#include "kestro/xpath/XPathProcessor.hpp"

namespace kestro {

/// Compiles XPath 1.0 expressions and XSLT 1.0 match patterns into the op map of an
/// XPath. Prefixes are resolved while tokenizing, the common core functions become
/// their own op codes, predicates that call position() or last() are marked, and
/// every syntax error is reported with the source text and the unread tokens.
///
/// Nesting (parentheses, predicates, function arguments) is limited to
/// s_maxNestingDepth levels so that hostile input gets a syntax error instead of
/// exhausting the stack.
class XPathProcessorImpl : public XPathProcessor {
public:
  /// The deepest nesting of expressions inside expressions that is compiled.
  static constexpr int s_maxNestingDepth = 512;

  explicit XPathProcessorImpl(MemoryManager &manager);
  ~XPathProcessorImpl() override;

  XPathProcessorImpl(const XPathProcessorImpl &) = delete;
  XPathProcessorImpl &operator=(const XPathProcessorImpl &) = delete;

  /// A new processor allocated from `manager`; destroy it with destroy().
  static XPathProcessorImpl *create(MemoryManager &manager);
  static void destroy(XPathProcessorImpl *processor);

  void initXPath(XPath &path, XPathConstructionContext &constructionContext,
                 const KestroDOMString &expression, const PrefixResolver &resolver,
                 const Locator *locator = nullptr, bool allowVariableReferences = true,
                 bool allowKeyFunction = true) override;

  void initMatchPattern(XPath &path, XPathConstructionContext &constructionContext,
                        const KestroDOMString &pattern, const PrefixResolver &resolver,
                        const Locator *locator = nullptr, bool allowVariableReferences = true,
                        bool allowKeyFunction = true) override;

  MemoryManager &getMemoryManager() const { return m_built.getMemoryManager(); }

  /// A keyword table entry; a failed search answers an entry with op code -1.
  struct TableEntry {
    const KestroDOMChar *m_keyword;
    KestroDOMString::size_type m_size;
    int m_opCode;
  };

  /// Binary search over a table sorted by keyword length and then by code unit.
  static const TableEntry &searchTable(const TableEntry *table, int size,
                                       const KestroDOMString &keyword);

  static const TableEntry s_functionTable[];
  static const int s_functionTableSize;
  static const TableEntry s_nodeTypeTable[];
  static const int s_nodeTypeTableSize;
  static const TableEntry s_axisTable[];
  static const int s_axisTableSize;
  static const TableEntry s_dummyEntry;

private:
  class NestingGuard;
  class ParseStateGuard;

  struct NamespaceEntry {
    const KestroDOMString *m_prefix;
    const KestroDOMString *m_uri;
  };

  using OpCodeMapPositionType = XPathExpression::OpCodeMapPositionType;

  void beginParse(XPath &path, XPathConstructionContext &constructionContext,
                  const PrefixResolver &resolver, const Locator *locator,
                  bool allowVariableReferences, bool allowKeyFunction, bool isMatchPattern);
  void endParse() noexcept;

  // tokenizing
  void tokenize(const KestroDOMString &pattern);
  void addToTokenQueue(const KestroDOMString &pattern, KestroDOMString::size_type start,
                       KestroDOMString::size_type end);
  void pushTokenText(const KestroDOMString &pooledText, bool isPrefix);
  void mapNSTokens(const KestroDOMString &pattern, KestroDOMString::size_type start,
                   KestroDOMString::size_type separator, KestroDOMString::size_type end);
  const KestroDOMString *findNamespace(const KestroDOMString &prefix) const;

  // reading tokens
  void nextToken();
  const KestroDOMString &getTokenRelative(int offset) const;
  bool hasToken() const { return !m_token->empty(); }
  bool tokenIs(const KestroDOMChar *text) const;
  bool tokenIs(KestroDOMChar unit) const;
  bool lookahead(const KestroDOMChar *text, int n) const;
  bool lookahead(KestroDOMChar unit, int n) const;
  void consumeExpected(KestroDOMChar expected);
  void replacePrefixByNamespace();
  bool isLiteralToken() const;
  bool startsName(const KestroDOMString &text) const;

  // expressions
  void Expr();
  void OrExpr();
  void AndExpr();
  class OperatorChain;
  void EqualityExpr();
  void RelationalExpr();
  void AdditiveExpr();
  void MultiplicativeExpr();
  void UnaryExpr();
  void UnionExpr();
  void PathExpr();
  void FilterExpr();
  void PrimaryExpr();
  void FunctionCall();
  int FunctionArguments();
  void LocationPath();
  bool startsStepAfterRoot() const;
  void RelativeLocationPath();
  void Step();
  void Basis();
  void NodeTest();
  void Predicates();
  void PredicateExpr();
  /// The name of the value type the expression at `position` is known to have before
  /// it is evaluated; null for a node-set or a type that only evaluation tells.
  const KestroDOMChar *knownValueType(OpCodeMapPositionType position) const;
  /// Paths, predicates and unions apply only to node-sets: an operand of another known
  /// type ("'x'/a", "1[1]", "true()/a", "1 | a") is refused while compiling.
  void requireNodeSet(OpCodeMapPositionType position);
  void QName();
  void Literal();
  void Number();

  // match patterns
  void LocationPathPattern();
  void RelativePathPattern();
  void StepPattern();

  const KestroDOMString &token() const { return *m_token; }

  [[noreturn]] void error(KestroMessages::Codes code);
  [[noreturn]] void error(KestroMessages::Codes code, const KestroDOMString &text1);
  [[noreturn]] void error(KestroMessages::Codes code, const KestroDOMString &text1,
                          const KestroDOMString &text2);
  [[noreturn]] void errorTooDeep();
  [[noreturn]] void reportAndThrow(KestroDOMString &message);

  // The current token: a pooled string the expression's token queue points at.
  const KestroDOMString *m_token;
  KestroDOMChar m_tokenChar;
  XPath *m_xpath;
  XPathExpression *m_expression;
  // Expressions are built here, where the arrays keep the capacity of earlier
  // parses, and then copied into the path at their exact size: a stylesheet holds
  // thousands of short expressions, and growing each one's arrays from nothing, or
  // leaving room for a long one in each, costs more than the copy.
  XPathExpression m_built;
  XPathConstructionContext *m_constructionContext;
  const PrefixResolver *m_prefixResolver;
  const Locator *m_locator;
  bool m_requireLiterals;
  bool m_isMatchPattern;
  bool m_allowVariableReferences;
  bool m_allowKeyFunction;
  int m_nestingDepth;
  bool m_afterVariableMark;
  KestroVector<NamespaceEntry> m_namespaces;
  KestroVector<bool> m_positionPredicateStack;
};

} // namespace kestro
