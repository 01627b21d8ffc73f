/*
 * Evaluates compiled expressions and match patterns, and tests elements against single name tests.
 * An evaluation builds a short-lived XPathEvaluation over this path and the caller's execution
 * context, then asks it for the wanted result form. The execute overloads are layered: those
 * taking a node list push it and call those taking a node, while those taking only a resolver set
 * it and call those working at the current node. Guards on the stack undo these changes. The
 * compiled expression lives in a counted body that several paths may hold, so creating, sharing
 * and releasing bodies must keep that count exact.
 */
#include "kestro/xpath/XPath.hpp"

#include "kestro/dom/KestroNode.hpp"
#include "kestro/dom/KestroText.hpp"
#include "kestro/foundation/DoubleSupport.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/foundation/KestroXPathException.hpp"
#include "kestro/xpath/FunctionLang.hpp"
#include "kestro/xpath/KestroQName.hpp"
#include "kestro/xpath/MutableNodeRefList.hpp"
#include "kestro/xpath/PrefixResolver.hpp"
#include "kestro/xpath/XPathConstructionContext.hpp"
#include "kestro/xpath/XPathEvaluation.hpp"
#include "kestro/xpath/XPathExecutionContext.hpp"
#include "kestro/xpath/XPathExecutionContextGuards.hpp"

#include <new>

namespace kestro {

// One table serves the whole process. It gets its memory manager and its contents in initialize()
// and is emptied of them by terminate(), so expressions that call functions belong between the
// two.
XPathFunctionTable XPath::s_functions;

// TargetData keeps only the pointer to such a name, which is why these are static arrays that
// outlive any path. PSEUDONAME_ANY and PSEUDONAME_OTHER have the same text, so comparing
// characters cannot tell them apart.
const KestroDOMChar XPath::PSEUDONAME_ANY[] = u"*";
const KestroDOMChar XPath::PSEUDONAME_ROOT[] = u"/";
const KestroDOMChar XPath::PSEUDONAME_TEXT[] = u"#text";
const KestroDOMChar XPath::PSEUDONAME_COMMENT[] = u"#comment";
const KestroDOMChar XPath::PSEUDONAME_PI[] = u"#pi";
const KestroDOMChar XPath::PSEUDONAME_OTHER[] = u"*";
const KestroDOMChar XPath::PSEUDONAME_NODE[] = u"#node";

namespace {

// Index in the op map at which evaluation of the whole expression begins. predicate() skips the
// same two entries from its own position, so a position of 0 there would give this index.
constexpr int s_expressionStart = 2;

} // namespace

// Each new path starts with a body of its own, with a count of 1, which is what lets the compiler
// obtain the writable expression. The locator is only pointed to and is not freed by the
// destructor.
XPath::XPath(MemoryManager &manager, const Locator *locator)
    : m_body(createBody(manager)), m_locator(locator), m_inStylesheet(false) {}

XPath::~XPath() { releaseBody(m_body); }

// Placement new does not return the storage when the constructor throws, so that is done by hand
// before the exception goes on.
XPath::Body *XPath::createBody(MemoryManager &manager) {
  void *storage = manager.allocate(sizeof(Body));
  try {
    return new (storage) Body(manager);
  } catch (...) {
    manager.deallocate(storage);
    throw;
  }
}

// Drops one use and frees the body when that was the last one. With two paths sharing, the first
// release takes the count from 2 to 1 and returns; the second reaches 0 and destroys the
// expression.
void XPath::releaseBody(Body *body) noexcept {
  if (--body->m_uses != 0) {
    return;
  }
  // The manager is reached through the expression, so it has to be fetched before the destructor
  // ends the expression's life.
  MemoryManager &manager = body->m_expression.getMemoryManager();
  body->~Body();
  manager.deallocate(body);
}

// Swaps this path's body for the other's. If both paths are fresh, the other's body goes from 1 to
// 2 uses, while this path's old body falls to 0 and is freed along with whatever was compiled into
// it. From then on the writable getExpression(), and shrink() which uses it, fail their assertion
// on either path while the body stays shared.
void XPath::shareExpression(const XPath &other) {
  if (other.m_body == m_body) {
    return;
  }
  // destroy() finds the manager for the path's own storage through its body. After sharing, that
  // is the other path's manager, so with two different managers the storage would go back to the
  // wrong one.
  assert(&getMemoryManager() == &other.getMemoryManager());
  ++other.m_body->m_uses;
  releaseBody(m_body);
  m_body = other.m_body;
}

XPath *XPath::create(MemoryManager &manager, const Locator *locator) {
  void *storage = manager.allocate(sizeof(XPath));
  try {
    return new (storage) XPath(manager, locator);
  } catch (...) {
    manager.deallocate(storage);
    throw;
  }
}

// Counterpart of create(), and not for paths built on the stack or as members, whose storage did
// not come from the manager. Null is accepted and ignored.
void XPath::destroy(XPath *path) {
  if (path == nullptr) {
    return;
  }
  // Read before the destructor runs, since that may free the body through which the manager is
  // found.
  MemoryManager &manager = path->getMemoryManager();
  path->~XPath();
  manager.deallocate(path);
}

void XPath::initialize(MemoryManager &manager) {
  FunctionLang::initialize(manager);
  // The table is given its manager before CreateTable() fills it.
  s_functions.setMemoryManager(manager);
  s_functions.CreateTable();
}

// Undoes initialize() in the opposite order: the table goes first, then what FunctionLang set up.
void XPath::terminate() {
  s_functions.DestroyTable();
  FunctionLang::terminate();
}

// --- at the context's current node --------------------------------------------------------------

XObjectPtr XPath::execute(XPathExecutionContext &executionContext) const {
  // The current node is passed explicitly as the context node; the context itself is left as the
  // caller set it.
  return XPathEvaluation(*this, executionContext)
      .value(s_expressionStart, executionContext.getCurrentNode());
}

void XPath::execute(XPathExecutionContext &executionContext, bool &result) const {
  // Assigned only after the evaluation has returned, so an exception leaves the caller's value as
  // it was. The double form behaves the same way.
  result = XPathEvaluation(*this, executionContext)
               .boolean(s_expressionStart, executionContext.getCurrentNode());
}

void XPath::execute(XPathExecutionContext &executionContext, double &result) const {
  result = XPathEvaluation(*this, executionContext)
               .number(s_expressionStart, executionContext.getCurrentNode());
}

void XPath::execute(XPathExecutionContext &executionContext, KestroDOMString &result) const {
  // The caller's string is handed down to be written directly, so, unlike the bool and double
  // forms, nothing here shields it from an evaluation that throws partway.
  XPathEvaluation(*this, executionContext)
      .string(s_expressionStart, executionContext.getCurrentNode(), result);
}

void XPath::execute(XPathExecutionContext &executionContext, FormatterListener &listener,
                    MemberFunctionPtr function) const {
  XPathEvaluation(*this, executionContext)
      .characters(s_expressionStart, executionContext.getCurrentNode(), listener, function);
}

XObjectPtr XPath::execute(XPathExecutionContext &executionContext,
                          MutableNodeRefList &result) const {
  return XPathEvaluation(*this, executionContext)
      .nodes(s_expressionStart, executionContext.getCurrentNode(), result);
}

// --- with a prefix resolver -------------------------------------------------------------------

XObjectPtr XPath::execute(const PrefixResolver &resolver,
                          XPathExecutionContext &executionContext) const {
  // The guard must be a named object: a temporary would end with its own statement and restore the
  // old resolver before the evaluation ran. The call in the return statement finishes before the
  // guard is destroyed.
  const PrefixResolverGuard guard(executionContext, resolver);
  return execute(executionContext);
}

void XPath::execute(const PrefixResolver &resolver, XPathExecutionContext &executionContext,
                    bool &result) const {
  const PrefixResolverGuard guard(executionContext, resolver);
  execute(executionContext, result);
}

void XPath::execute(const PrefixResolver &resolver, XPathExecutionContext &executionContext,
                    double &result) const {
  const PrefixResolverGuard guard(executionContext, resolver);
  execute(executionContext, result);
}

void XPath::execute(const PrefixResolver &resolver, XPathExecutionContext &executionContext,
                    KestroDOMString &result) const {
  const PrefixResolverGuard guard(executionContext, resolver);
  execute(executionContext, result);
}

void XPath::execute(const PrefixResolver &resolver, XPathExecutionContext &executionContext,
                    FormatterListener &listener, MemberFunctionPtr function) const {
  const PrefixResolverGuard guard(executionContext, resolver);
  execute(executionContext, listener, function);
}

XObjectPtr XPath::execute(const PrefixResolver &resolver, XPathExecutionContext &executionContext,
                          MutableNodeRefList &result) const {
  const PrefixResolverGuard guard(executionContext, resolver);
  return execute(executionContext, result);
}

// --- with a node ------------------------------------------------------------------------------

XObjectPtr XPath::execute(KestroNode *node, const PrefixResolver &resolver,
                          XPathExecutionContext &executionContext) const {
  // The node forms call the evaluation directly instead of going through the current-node forms,
  // as they already have the node at hand. The guards are undone in reverse order, the current
  // node first and then the resolver.
  const PrefixResolverGuard resolverGuard(executionContext, resolver);
  // The node is both pushed here and passed to the evaluation below: the push is for whatever asks
  // the context for its current node, the argument is where evaluation starts.
  const CurrentNodeGuard nodeGuard(executionContext, node);
  return XPathEvaluation(*this, executionContext).value(s_expressionStart, node);
}

void XPath::execute(KestroNode *node, const PrefixResolver &resolver,
                    XPathExecutionContext &executionContext, bool &result) const {
  const PrefixResolverGuard resolverGuard(executionContext, resolver);
  const CurrentNodeGuard nodeGuard(executionContext, node);
  result = XPathEvaluation(*this, executionContext).boolean(s_expressionStart, node);
}

void XPath::execute(KestroNode *node, const PrefixResolver &resolver,
                    XPathExecutionContext &executionContext, double &result) const {
  const PrefixResolverGuard resolverGuard(executionContext, resolver);
  const CurrentNodeGuard nodeGuard(executionContext, node);
  result = XPathEvaluation(*this, executionContext).number(s_expressionStart, node);
}

void XPath::execute(KestroNode *node, const PrefixResolver &resolver,
                    XPathExecutionContext &executionContext, KestroDOMString &result) const {
  const PrefixResolverGuard resolverGuard(executionContext, resolver);
  const CurrentNodeGuard nodeGuard(executionContext, node);
  XPathEvaluation(*this, executionContext).string(s_expressionStart, node, result);
}

void XPath::execute(KestroNode *node, const PrefixResolver &resolver,
                    XPathExecutionContext &executionContext, FormatterListener &listener,
                    MemberFunctionPtr function) const {
  const PrefixResolverGuard resolverGuard(executionContext, resolver);
  const CurrentNodeGuard nodeGuard(executionContext, node);
  XPathEvaluation(*this, executionContext).characters(s_expressionStart, node, listener, function);
}

XObjectPtr XPath::execute(KestroNode *node, const PrefixResolver &resolver,
                          XPathExecutionContext &executionContext,
                          MutableNodeRefList &result) const {
  const PrefixResolverGuard resolverGuard(executionContext, resolver);
  const CurrentNodeGuard nodeGuard(executionContext, node);
  return XPathEvaluation(*this, executionContext).nodes(s_expressionStart, node, result);
}

// --- with a node and a context node list -------------------------------------------------------

XObjectPtr XPath::execute(KestroNode *node, const PrefixResolver &resolver,
                          const NodeRefListBase &contextNodeList,
                          XPathExecutionContext &executionContext) const {
  // The list is pushed outermost, before the resolver and node guards of the called overload, and
  // so is removed last. It is held by reference and has to outlive the call.
  const ContextNodeListGuard guard(executionContext, contextNodeList);
  return execute(node, resolver, executionContext);
}

void XPath::execute(KestroNode *node, const PrefixResolver &resolver,
                    const NodeRefListBase &contextNodeList, XPathExecutionContext &executionContext,
                    bool &result) const {
  const ContextNodeListGuard guard(executionContext, contextNodeList);
  execute(node, resolver, executionContext, result);
}

void XPath::execute(KestroNode *node, const PrefixResolver &resolver,
                    const NodeRefListBase &contextNodeList, XPathExecutionContext &executionContext,
                    double &result) const {
  const ContextNodeListGuard guard(executionContext, contextNodeList);
  execute(node, resolver, executionContext, result);
}

void XPath::execute(KestroNode *node, const PrefixResolver &resolver,
                    const NodeRefListBase &contextNodeList, XPathExecutionContext &executionContext,
                    KestroDOMString &result) const {
  const ContextNodeListGuard guard(executionContext, contextNodeList);
  execute(node, resolver, executionContext, result);
}

void XPath::execute(KestroNode *node, const PrefixResolver &resolver,
                    const NodeRefListBase &contextNodeList, XPathExecutionContext &executionContext,
                    FormatterListener &listener, MemberFunctionPtr function) const {
  const ContextNodeListGuard guard(executionContext, contextNodeList);
  execute(node, resolver, executionContext, listener, function);
}

XObjectPtr XPath::execute(KestroNode *node, const PrefixResolver &resolver,
                          const NodeRefListBase &contextNodeList,
                          XPathExecutionContext &executionContext,
                          MutableNodeRefList &result) const {
  const ContextNodeListGuard guard(executionContext, contextNodeList);
  return execute(node, resolver, executionContext, result);
}

XObjectPtr XPath::predicate(KestroNode *node, int opPosition,
                            XPathExecutionContext &executionContext) const {
  // No guard is set here, so the context's current node, resolver and node list stay as the caller
  // arranged them; only the evaluation's context node is `node`.
  return XPathEvaluation(*this, executionContext).value(opPosition + 2, node);
}

// --- patterns ---------------------------------------------------------------------------------

XPath::eMatchScore XPath::getMatchScore(KestroNode *node,
                                        XPathExecutionContext &executionContext) const {
  return XPathEvaluation(*this, executionContext).matchScore(node);
}

XPath::eMatchScore XPath::getMatchScore(KestroNode *node, const PrefixResolver &resolver,
                                        XPathExecutionContext &executionContext) const {
  // Compares addresses, not contents. When the context already uses this very resolver, setting it
  // again would change nothing, so the guard is skipped.
  if (executionContext.getPrefixResolver() == &resolver) {
    return getMatchScore(node, executionContext);
  }
  const PrefixResolverGuard guard(executionContext, resolver);
  return getMatchScore(node, executionContext);
}

XPath::eMatchScore XPath::getAlternativeMatchScore(KestroNode *node, int alternative,
                                                   const PrefixResolver &resolver,
                                                   XPathExecutionContext &executionContext) const {
  // Same shortcut as in getMatchScore(), but the evaluation looks at one alternative instead of
  // taking the best of them all.
  if (executionContext.getPrefixResolver() == &resolver) {
    return XPathEvaluation(*this, executionContext).alternativeMatchScore(node, alternative);
  }
  const PrefixResolverGuard guard(executionContext, resolver);
  return XPathEvaluation(*this, executionContext).alternativeMatchScore(node, alternative);
}

XPath::eQuickMatch XPath::getQuickMatch(int alternative) const {
  return XPathEvaluation::quickMatchOf(*this, alternative);
}

// Gives the score from the node's type without creating an XPathEvaluation. Callers get `quick`
// from getQuickMatch(); these tests score eMatchScoreNodeTest, worth -0.5 as a priority, or
// nothing.
XPath::eMatchScore XPath::getQuickMatchScore(eQuickMatch quick, const KestroNode &node,
                                             XPathExecutionContext &executionContext) {
  const KestroNode::NodeType type = node.getNodeType();
  switch (quick) {
  case eQuickAnyElement:
    return type == KestroNode::ELEMENT_NODE ? eMatchScoreNodeTest : eMatchScoreNone;
  case eQuickComment:
    return type == KestroNode::COMMENT_NODE ? eMatchScoreNodeTest : eMatchScoreNone;
  case eQuickText:
    // CDATA sections count as text. This check also has to come before the cast to KestroText
    // below, which is valid only for these node types.
    if (type != KestroNode::TEXT_NODE && type != KestroNode::CDATA_SECTION_NODE) {
      return eMatchScoreNone;
    }
    // A text node the stylesheet strips is not there to be matched.
    return executionContext.hasPreserveOrStripSpaceConditions() &&
                   executionContext.shouldStripSourceNode(static_cast<const KestroText &>(node))
               ? eMatchScoreNone
               : eMatchScoreNodeTest;
  // A result of eMatchScoreNone here says nothing about the node; an alternative with no quick
  // form needs getAlternativeMatchScore() instead.
  case eQuickNone:
    break;
  }
  return eMatchScoreNone;
}

void XPath::getTargetData(TargetDataVectorType &targetData) const {
  XPathEvaluation::targetDataOf(*this, targetData);
}

// The values rise in the same order as the enumerators, so comparing two scores gives the same
// answer as comparing their priorities: eMatchScoreNSWild (2) is -0.25 and ranks below
// eMatchScoreQName (3), which takes the default branch and is 0.
double XPath::getMatchScoreValue(eMatchScore score) {
  switch (score) {
  case eMatchScoreNone:
    return DoubleSupport::getNegativeInfinity();
  case eMatchScoreNodeTest:
    return -0.5;
  case eMatchScoreNSWild:
    return -0.25;
  case eMatchScoreOther:
    return 0.5;
  default:
    return 0.0;
  }
}

// --- name tests of whitespace declarations ------------------------------------------------------

namespace {

// Reports the problem through the context first and then throws with the same message. It never
// returns, and the constructor below relies on that: after a failed check it goes on without a
// return of its own, even to dereference the namespace pointer.
[[noreturn]] void nameTestError(XPathConstructionContext &constructionContext,
                                KestroMessages::Codes code, const KestroDOMString &text,
                                const tovra::Locator *locator) {
  KestroDOMString message(constructionContext.getMemoryManager());
  KestroMessageLoader::getMessage(message, code, text);
  constructionContext.problem(ProblemListenerBase::eXPATH, ProblemListenerBase::eERROR, message,
                              locator, nullptr);
  throw KestroXPathException(message, constructionContext.getMemoryManager(), locator);
}

} // namespace

// Splits the test at its first colon and sets the wildcard flags and score. For `p:*` the colon is
// at 1, the local part starts at 2, and the length 3 equals 2 + 1, so it is a namespace wildcard
// with score 2. For `p:name` the four characters from index 2 become the local name, with score 3.
XPath::NodeTester::NodeTester(const KestroDOMString &nameTest,
                              XPathConstructionContext &constructionContext,
                              const PrefixResolver &resolver, const Locator *locator)
    : m_namespace(constructionContext.getMemoryManager()),
      m_localName(constructionContext.getMemoryManager()) {
  if (nameTest.length() == 1 && nameTest[0] == u'*') {
    m_anyLocalName = true;
    m_anyNamespace = true;
    m_score = eMatchScoreNodeTest;
    return;
  }
  KestroDOMString::size_type colon = 0;
  while (colon < nameTest.length() && nameTest[colon] != u':') {
    ++colon;
  }
  // Without a colon the resolver is not asked, so an unprefixed name does not pick up a default
  // namespace. m_namespace stays as constructed and is still compared, since m_anyNamespace
  // remains false.
  if (colon == nameTest.length()) {
    if (!KestroQName::isValidNCName(nameTest)) {
      nameTestError(constructionContext, KestroMessages::NameNotValidQName_1Param, nameTest,
                    locator);
    }
    m_localName = nameTest;
    m_score = eMatchScoreQName;
    return;
  }
  KestroDOMString prefix(constructionContext.getMemoryManager());
  prefix.assign(nameTest.c_str(), colon);
  // This also turns down `*:name`, because an asterisk is not a valid NCName.
  if (!KestroQName::isValidNCName(prefix)) {
    nameTestError(constructionContext, KestroMessages::NameNotValidQName_1Param, nameTest, locator);
  }
  // The undeclared prefix is reported by itself, whereas a malformed name is reported as the whole
  // test.
  const KestroDOMString *uri = resolver.getNamespaceForPrefix(prefix);
  if (uri == nullptr) {
    nameTestError(constructionContext, KestroMessages::PrefixNotDeclared_1Param, prefix, locator);
  }
  // Copied into the tester, so later matching needs neither the resolver nor its string.
  m_namespace = *uri;
  const KestroDOMString::size_type localStart = colon + 1;
  if (nameTest.length() == localStart + 1 && nameTest[localStart] == u'*') {
    m_anyLocalName = true;
    m_score = eMatchScoreNSWild;
    return;
  }
  m_localName.assign(nameTest.c_str() + localStart, nameTest.length() - localStart);
  // Since only the first colon splits the test, `a:b:c` leaves `b:c` here, which fails because an
  // NCName may not contain a colon.
  if (!KestroQName::isValidNCName(m_localName)) {
    nameTestError(constructionContext, KestroMessages::NameNotValidQName_1Param, nameTest, locator);
  }
  m_score = eMatchScoreQName;
}

XPath::NodeTester::NodeTester(const NodeTester &other) = default;

// Attributes, text and all other kinds of node fail at once. After that, a wildcard flag skips its
// comparison, so `*` accepts every element, and `p:*` compares the namespace alone.
XPath::eMatchScore XPath::NodeTester::operator()(const KestroNode &node) const {
  if (node.getNodeType() != KestroNode::ELEMENT_NODE) {
    return eMatchScoreNone;
  }
  if (!m_anyNamespace && node.getNamespaceURI() != m_namespace) {
    return eMatchScoreNone;
  }
  if (!m_anyLocalName) {
    const KestroDOMString &local = node.getLocalName();
    // An element with an empty local name is compared by its node name instead, so that it can
    // still match.
    if ((local.empty() ? node.getNodeName() : local) != m_localName) {
      return eMatchScoreNone;
    }
  }
  return m_score;
}

} // namespace kestro
