#include "kestro/xpath/XPathEvaluation.hpp"

#include "kestro/dom/DOMServices.hpp"
#include "kestro/dom/KestroAttr.hpp"
#include "kestro/dom/KestroDocument.hpp"
#include "kestro/dom/KestroElement.hpp"
#include "kestro/dom/KestroNamedNodeMap.hpp"
#include "kestro/dom/KestroText.hpp"
#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/foundation/DoubleSupport.hpp"
#include "kestro/foundation/KestroAllocator.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/foundation/KestroXPathException.hpp"
#include "kestro/xpath/FormatterStringLengthCounter.hpp"
#include "kestro/xpath/Function.hpp"
#include "kestro/xpath/KestroQNameByReference.hpp"
#include "kestro/xpath/MutableNodeRefList.hpp"
#include "kestro/xpath/XObjectFactory.hpp"
#include "kestro/xpath/XPathExecutionContext.hpp"
#include "kestro/xpath/XPathExecutionContextGuards.hpp"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace kestro {

using OpCodes = XPathExpression;
using CachedList = XPathExecutionContext::GetCachedNodeList;
using CachedString = XPathExecutionContext::GetCachedString;

namespace {

bool isAttribute(const KestroNode &node) {
  return node.getNodeType() == KestroNode::ATTRIBUTE_NODE;
}

bool isRoot(const KestroNode &node) {
  const KestroNode::NodeType type = node.getNodeType();
  return type == KestroNode::DOCUMENT_NODE || type == KestroNode::DOCUMENT_FRAGMENT_NODE;
}

/// The XPath parent: the owner element of an attribute, else the parent node.
KestroNode *parentOf(const KestroNode &node) {
  if (isAttribute(node)) {
    return static_cast<const KestroAttr &>(node).getOwnerElement();
  }
  return node.getParentNode();
}

bool isNamespaceDeclaration(const KestroNode &node) {
  return isAttribute(node) &&
         DOMServices::isNamespaceDeclaration(static_cast<const KestroAttr &>(node));
}

/// The name a namespace node has in XPath: the prefix a declaration binds, empty
/// for the default declaration.
const KestroDOMChar *declaredPrefix(const KestroNode &node, KestroDOMString::size_type &length) {
  const KestroDOMString &name = node.getNodeName();
  const KestroDOMString::size_type skip = DOMServices::s_XMLNamespaceWithSeparatorLength;
  if (name.length() <= skip) {
    length = 0;
    return name.c_str() + name.length();
  }
  length = name.length() - skip;
  return name.c_str() + skip;
}

const KestroDOMString &localNameForTest(const KestroNode &node) {
  const KestroDOMString &local = node.getLocalName();
  return local.empty() ? node.getNodeName() : local;
}

/// The next node in document order after the subtree of `node`, not leaving `stop`.
KestroNode *nextAfterSubtree(KestroNode *node, const KestroNode *stop) {
  while (node != nullptr && node != stop) {
    if (KestroNode *sibling = node->getNextSibling()) {
      return sibling;
    }
    node = node->getParentNode();
  }
  return nullptr;
}

/// The next node in document order inside the subtree of `stop`.
KestroNode *nextInSubtree(KestroNode *node, const KestroNode *stop) {
  if (KestroNode *child = node->getFirstChild()) {
    return child;
  }
  return nextAfterSubtree(node, stop);
}

/// The root of the tree `node` is in: the node itself if it is a document, the
/// owner document if that has content, else the top of the node's tree.
KestroNode *rootOf(KestroNode &node) {
  if (isRoot(node)) {
    return &node;
  }
  KestroDocument *document = node.getOwnerDocument();
  if (document != nullptr && document->getDocumentElement() != nullptr) {
    return document;
  }
  KestroNode *root = &node;
  for (KestroNode *up = parentOf(node); up != nullptr; up = parentOf(*up)) {
    root = up;
  }
  return root;
}

// The axis walks hand each node of the axis, in axis order, to `visit`, and stop as
// soon as it answers true; they answer whether it did.

template <class Visit> bool walkAncestors(const KestroNode &node, Visit &visit) {
  for (KestroNode *up = parentOf(node); up != nullptr; up = parentOf(*up)) {
    if (visit(up)) {
      return true;
    }
  }
  return false;
}

template <class Visit> bool walkAttributes(const KestroNode &node, Visit &visit) {
  if (node.getNodeType() != KestroNode::ELEMENT_NODE) {
    return false;
  }
  const KestroNamedNodeMap *attributes = node.getAttributes();
  const KestroNamedNodeMap::size_type count = attributes == nullptr ? 0 : attributes->getLength();
  for (KestroNamedNodeMap::size_type i = 0; i < count; ++i) {
    if (visit(attributes->item(i))) {
      return true;
    }
  }
  return false;
}

template <class Visit> bool walkChildren(const KestroNode &node, Visit &visit) {
  if (isAttribute(node)) {
    return false;
  }
  for (KestroNode *child = node.getFirstChild(); child != nullptr;
       child = child->getNextSibling()) {
    if (visit(child)) {
      return true;
    }
  }
  return false;
}

template <class Visit> bool walkDescendants(const KestroNode &node, Visit &visit) {
  if (isAttribute(node)) {
    return false;
  }
  for (KestroNode *walk = node.getFirstChild(); walk != nullptr;
       walk = nextInSubtree(walk, &node)) {
    if (visit(walk)) {
      return true;
    }
  }
  return false;
}

/// The first node of the following axis of `node`: for an attribute or namespace
/// node, its element's first child; otherwise the first node after its subtree.
KestroNode *followingStart(const KestroNode &node) {
  if (isAttribute(node)) {
    KestroNode *const owner = parentOf(node);
    return owner == nullptr ? nullptr : nextInSubtree(owner, nullptr);
  }
  return nextAfterSubtree(const_cast<KestroNode *>(&node), nullptr);
}

/// Every node from `start` to the end of its tree, in document order.
template <class Visit> bool walkOnwards(KestroNode *start, Visit &visit) {
  for (KestroNode *walk = start; walk != nullptr; walk = nextInSubtree(walk, nullptr)) {
    if (visit(walk)) {
      return true;
    }
  }
  return false;
}

template <class Visit> bool walkFollowingSiblings(const KestroNode &node, Visit &visit) {
  if (isAttribute(node)) {
    return false;
  }
  for (KestroNode *sibling = node.getNextSibling(); sibling != nullptr;
       sibling = sibling->getNextSibling()) {
    if (visit(sibling)) {
      return true;
    }
  }
  return false;
}

template <class Visit> bool walkPrecedingSiblings(const KestroNode &node, Visit &visit) {
  if (isAttribute(node)) {
    return false;
  }
  for (KestroNode *sibling = node.getPreviousSibling(); sibling != nullptr;
       sibling = sibling->getPreviousSibling()) {
    if (visit(sibling)) {
      return true;
    }
  }
  return false;
}

/// Walked backwards from the node, so the nodes come in axis order and a bounded
/// step stops early: each earlier sibling's subtree is entered at its last
/// descendant, and going up reaches either a preceding node or the node's next
/// ancestor, which the axis leaves out.
template <class Visit> bool walkPreceding(const KestroNode &node, Visit &visit) {
  KestroNode *const target = isAttribute(node) ? parentOf(node) : const_cast<KestroNode *>(&node);
  KestroNode *ancestor = target == nullptr ? nullptr : target->getParentNode();
  KestroNode *walk = target;
  while (walk != nullptr) {
    if (KestroNode *previous = walk->getPreviousSibling()) {
      walk = previous;
      while (KestroNode *last = walk->getLastChild()) {
        walk = last;
      }
      if (visit(walk)) {
        return true;
      }
      continue;
    }
    walk = walk->getParentNode();
    if (walk == nullptr) {
      break;
    }
    if (walk == ancestor) {
      ancestor = walk->getParentNode();
    } else if (visit(walk)) {
      return true;
    }
  }
  return false;
}

/// Node pointers, for the walks that must not pass a node twice.
using NodeSet =
    std::unordered_set<const KestroNode *, std::hash<const KestroNode *>,
                       std::equal_to<const KestroNode *>, KestroAllocator<const KestroNode *>>;

NodeSet makeNodeSet(MemoryManager &manager) {
  return NodeSet(0, std::hash<const KestroNode *>(), std::equal_to<const KestroNode *>(),
                 KestroAllocator<const KestroNode *>(manager));
}

struct ViewHash {
  std::size_t operator()(std::u16string_view view) const noexcept {
    return KestroDOMString::hash(view.data(), static_cast<KestroDOMString::size_type>(view.size()));
  }
};

/// Declared prefixes already taken by a nearer declaration.
using PrefixSet =
    std::unordered_set<std::u16string_view, ViewHash, std::equal_to<std::u16string_view>,
                       KestroAllocator<std::u16string_view>>;

PrefixSet makePrefixSet(MemoryManager &manager) {
  return PrefixSet(0, ViewHash(), std::equal_to<std::u16string_view>(),
                   KestroAllocator<std::u16string_view>(manager));
}

/// A text of at most nine digits and nothing else, the usual number in a document
/// (an id, a count, a year): its value is exact in an int32 and needs no conversion
/// of the general syntax. False for any other text.
bool shortDigitRun(const KestroDOMString &text, double &value) {
  const KestroDOMString::size_type length = text.length();
  if (length == 0 || length > 9) {
    return false;
  }
  const KestroDOMChar *const units = text.c_str();
  std::uint32_t total = 0;
  for (KestroDOMString::size_type i = 0; i < length; ++i) {
    const std::uint32_t digit = static_cast<std::uint32_t>(units[i]) - u'0';
    if (digit > 9) {
      return false;
    }
    total = total * 10 + digit;
  }
  value = static_cast<double>(total);
  return true;
}

// Results that arrive out of order are merged in once they are this many more than
// the result itself: small steps are not merged node by node.
constexpr NodeRefListBase::size_type s_pendingSlack = 1024;

/// `l code r` for numbers, with the IEEE rules XPath uses (NaN compares false).
bool numbersCompare(double l, int code, double r) {
  switch (code) {
  case OpCodes::opEquals:
    return DoubleSupport::equal(l, r);
  case OpCodes::opNotEquals:
    return DoubleSupport::notEqual(l, r);
  case OpCodes::opLessOrEqual:
    return DoubleSupport::lessThanOrEqual(l, r);
  case OpCodes::opLess:
    return DoubleSupport::lessThan(l, r);
  case OpCodes::opGreaterOrEqual:
    return DoubleSupport::greaterThanOrEqual(l, r);
  default:
    return DoubleSupport::greaterThan(l, r);
  }
}

/// `l code r` for values of any type, by the value classes' comparison rules.
bool valuesCompare(const XObject &l, int code, const XObject &r, XPathExecutionContext &context) {
  switch (code) {
  case OpCodes::opEquals:
    return l.equals(r, context);
  case OpCodes::opNotEquals:
    return l.notEquals(r, context);
  case OpCodes::opLessOrEqual:
    return l.lessThanOrEquals(r, context);
  case OpCodes::opLess:
    return l.lessThan(r, context);
  case OpCodes::opGreaterOrEqual:
    return l.greaterThanOrEquals(r, context);
  default:
    return l.greaterThan(r, context);
  }
}

} // namespace

// --- node tests ------------------------------------------------------------------------------

/// The node test of one step, decoded once for all the nodes the step looks at.
class XPathEvaluation::NodeTester {
public:
  enum eKind { eAll, eNone, eComment, eText, eNode, ePI, ePIName, eRoot, eName };
  /// eSelfAxis: an axis that may answer the context node itself, whatever its kind.
  enum eAxisKind { eAttributeAxis, eNamespaceAxis, eSelfAxis, eOtherAxis };

  NodeTester(XPathEvaluation &evaluation, int stepPosition) : m_evaluation(evaluation) {
    const int axis = evaluation.op(stepPosition);
    m_axis = axis == OpCodes::opAxisAttribute || axis == OpCodes::opMatchAttribute ? eAttributeAxis
             : axis == OpCodes::opAxisNamespace                                    ? eNamespaceAxis
             : axis == OpCodes::opAxisSelf || axis == OpCodes::opAxisAncestorOrSelf ||
                     axis == OpCodes::opAxisDescendantOrSelf
                 ? eSelfAxis
                 : eOtherAxis;
    const int arguments = evaluation.m_expression.getOpCodeArgumentLength(stepPosition);
    if (arguments <= 0) {
      return; // no node test: everything passes
    }
    m_kind = eNone;
    const int test = stepPosition + 3;
    switch (evaluation.op(test)) {
    case OpCodes::opNodeTypeComment:
      m_kind = eComment;
      break;
    case OpCodes::opNodeTypeText:
      m_kind = eText;
      break;
    case OpCodes::opNodeTypeNode:
      m_kind = eNode;
      break;
    case OpCodes::opNodeTypeRoot:
      m_kind = eRoot;
      break;
    case OpCodes::opNodeTypePI:
      if (arguments == 1) {
        m_kind = ePI;
      } else if (arguments == 2) {
        m_kind = ePIName;
        m_local = &evaluation.token(evaluation.op(test + 1)).str();
      } else {
        const KestroDOMString name(u"processing-instruction()",
                                   evaluation.m_context.getMemoryManager());
        evaluation.error(KestroMessages::ArgumentCountInNodeTest_1Param, nullptr, &name);
      }
      break;
    case OpCodes::opNodeName: {
      m_kind = eName;
      const int space = evaluation.op(test + 1);
      const int local = evaluation.op(test + 2);
      if (space >= 0) {
        m_namespace = &evaluation.token(space).str();
      }
      m_anyNamespace = space == OpCodes::opNameWildcard;
      if (local >= 0) {
        m_local = &evaluation.token(local).str();
      }
      m_elementName = m_axis != eAttributeAxis && m_axis != eNamespaceAxis && m_local != nullptr;
      break;
    }
    default:
      break;
    }
  }

  /// Whether a pattern step's test is node(): on the child axis that never means
  /// the root of a tree.
  bool isNodeTypeNode() const { return m_kind == eNode; }

  /// Whether the node passes, with the commonest test, an element name on an axis of
  /// elements, answered without working out a score.
  [[gnu::always_inline]] bool accepts(const KestroNode &node) const {
    if (m_elementName) {
      return acceptsElement(node);
    }
    return (*this)(node) != XPath::eMatchScoreNone;
  }

  /// Whether the test is an element name on an axis of elements; then acceptsElement
  /// answers as accepts does, for loops that decide once.
  bool isElementName() const { return m_elementName; }
  [[gnu::always_inline]] bool acceptsElement(const KestroNode &node) const {
    return node.getNodeType() == KestroNode::ELEMENT_NODE && qualifiedNameMatches(node);
  }

  XPath::eMatchScore operator()(const KestroNode &node) const {
    const KestroNode::NodeType type = node.getNodeType();
    switch (m_kind) {
    case eAll:
      return XPath::eMatchScoreNodeTest;
    case eComment:
      return type == KestroNode::COMMENT_NODE ? XPath::eMatchScoreNodeTest : XPath::eMatchScoreNone;
    case eText:
      // A CDATA section is text in XPath; only a wrapped parser DOM has them.
      return (type == KestroNode::TEXT_NODE || type == KestroNode::CDATA_SECTION_NODE) &&
                     !stripped(node)
                 ? XPath::eMatchScoreNodeTest
                 : XPath::eMatchScoreNone;
    case eNode:
      if (type == KestroNode::ATTRIBUTE_NODE && m_axis != eSelfAxis) {
        // Namespace declarations are namespace nodes, not attributes. On the self
        // axes the node is the context node, attribute or namespace node alike.
        const bool declaration = isNamespaceDeclaration(node);
        if (declaration != (m_axis == eNamespaceAxis)) {
          return XPath::eMatchScoreNone;
        }
      }
      return (type == KestroNode::TEXT_NODE || type == KestroNode::CDATA_SECTION_NODE) &&
                     stripped(node)
                 ? XPath::eMatchScoreNone
                 : XPath::eMatchScoreNodeTest;
    case ePI:
      return type == KestroNode::PROCESSING_INSTRUCTION_NODE ? XPath::eMatchScoreNodeTest
                                                             : XPath::eMatchScoreNone;
    case ePIName:
      return type == KestroNode::PROCESSING_INSTRUCTION_NODE && node.getNodeName() == *m_local
                 ? XPath::eMatchScoreQName
                 : XPath::eMatchScoreNone;
    case eRoot:
      return isRoot(node) ? XPath::eMatchScoreOther : XPath::eMatchScoreNone;
    case eName:
      return nameScore(node, type);
    case eNone:
      break;
    }
    return XPath::eMatchScoreNone;
  }

private:
  bool stripped(const KestroNode &node) const {
    return m_evaluation.m_stripping &&
           m_evaluation.m_context.shouldStripSourceNode(static_cast<const KestroText &>(node));
  }

  XPath::eMatchScore nameScore(const KestroNode &node, KestroNode::NodeType type) const {
    if (m_axis == eNamespaceAxis) {
      if (!isNamespaceDeclaration(node) || m_namespace != nullptr || m_anyNamespace) {
        return XPath::eMatchScoreNone;
      }
      if (m_local == nullptr) {
        return XPath::eMatchScoreNodeTest;
      }
      KestroDOMString::size_type length = 0;
      const KestroDOMChar *prefix = declaredPrefix(node, length);
      return KestroDOMString::equals(prefix, length, m_local->c_str(), m_local->length())
                 ? XPath::eMatchScoreQName
                 : XPath::eMatchScoreNone;
    }
    if (m_axis == eAttributeAxis) {
      if (type != KestroNode::ATTRIBUTE_NODE || isNamespaceDeclaration(node)) {
        return XPath::eMatchScoreNone;
      }
    } else if (type != KestroNode::ELEMENT_NODE) {
      return XPath::eMatchScoreNone;
    }
    if (m_local == nullptr) {
      if (m_anyNamespace) {
        return XPath::eMatchScoreNodeTest;
      }
      if (m_namespace == nullptr) {
        // `*` under a name-test with an empty namespace cannot be written; treat it as `*`.
        return XPath::eMatchScoreNodeTest;
      }
      return node.getNamespaceURI() == *m_namespace ? XPath::eMatchScoreNSWild
                                                    : XPath::eMatchScoreNone;
    }
    return qualifiedNameMatches(node) ? XPath::eMatchScoreQName : XPath::eMatchScoreNone;
  }

  /// The local name and namespace against the test's, for a node of the right kind.
  /// Inlined: most nodes fail on the length of their local name.
  [[gnu::always_inline]] bool qualifiedNameMatches(const KestroNode &node) const {
    return sameName(localNameForTest(node), *m_local, m_matchedLocal) &&
           (m_anyNamespace || namespaceMatches(node));
  }

  bool namespaceMatches(const KestroNode &node) const {
    const KestroDOMString &uri = node.getNamespaceURI();
    if (m_namespace == nullptr) {
      return uri.empty();
    }
    return sameName(uri, *m_namespace, m_matchedNamespace);
  }

  /// Nodes hand out their names by reference, from strings that last as long as
  /// their documents, and a tree repeats the same few: once one string has matched,
  /// the same string again matches without a look at its units.
  [[gnu::always_inline]] static bool sameName(const KestroDOMString &name,
                                              const KestroDOMString &wanted,
                                              const KestroDOMString *&matched) {
    if (&name == matched) {
      return true;
    }
    if (name.length() != wanted.length() || name != wanted) {
      return false;
    }
    matched = &name;
    return true;
  }

  XPathEvaluation &m_evaluation;
  eKind m_kind = eAll;
  eAxisKind m_axis = eOtherAxis;
  const KestroDOMString *m_namespace = nullptr;
  const KestroDOMString *m_local = nullptr;
  bool m_anyNamespace = false;
  /// A name test on an axis whose principal node type is element.
  bool m_elementName = false;
  mutable const KestroDOMString *m_matchedLocal = nullptr;
  mutable const KestroDOMString *m_matchedNamespace = nullptr;
};

// --- construction and errors ----------------------------------------------------------------

XPathEvaluation::XPathEvaluation(const XPath &path, XPathExecutionContext &executionContext)
    : m_path(path), m_expression(path.getExpression()), m_context(executionContext),
      m_factory(*executionContext.getXObjectFactory()),
      m_stripping(executionContext.hasPreserveOrStripSpaceConditions()) {}

void XPathEvaluation::error(KestroMessages::Codes code, const KestroNode *node,
                            const KestroDOMString *text) const {
  CachedString message(m_context);
  if (text != nullptr) {
    KestroMessageLoader::getMessage(message.get(), code, *text);
  } else {
    KestroMessageLoader::getMessage(message.get(), code);
  }
  m_context.problem(ProblemListenerBase::eXPATH, ProblemListenerBase::eERROR, message.get(),
                    m_path.getLocator(), node);
  // Whatever the context's problem handler did, evaluation cannot go on from here.
  throw KestroXPathException(message.get(), m_context.getMemoryManager(), m_path.getLocator());
}

void XPathEvaluation::error(KestroMessages::Codes code, const KestroNode *node, int number) const {
  KestroDOMString text(m_context.getMemoryManager());
  NumberToDOMString(static_cast<double>(number), text);
  error(code, node, &text);
}

// --- static result types --------------------------------------------------------------------

XPathEvaluation::eStaticType XPathEvaluation::staticType(int position) const {
  const int code = op(position);
  switch (code) {
  case OpCodes::opOr:
  case OpCodes::opAnd:
  case OpCodes::opNotEquals:
  case OpCodes::opEquals:
  case OpCodes::opLessOrEqual:
  case OpCodes::opLess:
  case OpCodes::opGreaterOrEqual:
  case OpCodes::opGreater:
  case OpCodes::opFuncNot:
  case OpCodes::opFuncTrue:
  case OpCodes::opFuncFalse:
  case OpCodes::opFuncBoolean:
    return eBoolean;
  case OpCodes::opPlus:
  case OpCodes::opMinus:
  case OpCodes::opMult:
  case OpCodes::opDiv:
  case OpCodes::opMod:
  case OpCodes::opNeg:
  case OpCodes::opNumberLiteral:
  case OpCodes::opFuncPosition:
  case OpCodes::opFuncLast:
  case OpCodes::opFuncCount:
  case OpCodes::opFuncFloor:
  case OpCodes::opFuncCeiling:
  case OpCodes::opFuncRound:
  case OpCodes::opFuncNumber0:
  case OpCodes::opFuncNumber1:
  case OpCodes::opFuncStringLength0:
  case OpCodes::opFuncStringLength1:
  case OpCodes::opFuncSum:
    return eNumber;
  case OpCodes::opLiteral:
  case OpCodes::opFuncName0:
  case OpCodes::opFuncName1:
  case OpCodes::opFuncLocalName0:
  case OpCodes::opFuncLocalName1:
    return eString;
  case OpCodes::opUnion:
  case OpCodes::opLocationPath:
    return eNodeSet;
  case OpCodes::opGroup:
    return staticType(position + 2);
  default:
    return eAny;
  }
}

// --- the value form ---------------------------------------------------------------------------

XObjectPtr XPathEvaluation::value(int position, KestroNode *node) {
  const int code = op(position);
  switch (code) {
  case OpCodes::opXPath:
  case OpCodes::opGroup:
    return value(position + 2, node);
  case OpCodes::opLiteral: {
    const XPathExpression::XToken &literal = token(op(position + 2));
    return m_path.getInStylesheet() ? m_factory.createString(literal)
                                    : m_factory.createString(literal.str());
  }
  case OpCodes::opNumberLiteral: {
    const XPathExpression::XToken &literal = token(op(position + 3));
    return m_path.getInStylesheet()
               ? m_factory.createNumber(literal)
               : m_factory.createNumber(m_expression.getNumberLiteral(op(position + 2)));
  }
  case OpCodes::opVariable:
    return variable(position);
  case OpCodes::opFunction:
    return callFunction(position, node);
  case OpCodes::opExtFunction:
    return callExtension(position, node);
  case OpCodes::opLocationPath: {
    CachedList list(m_context);
    locationPath(position, node, list.get());
    return m_factory.createNodeSet(list);
  }
  case OpCodes::opUnion: {
    CachedList list(m_context);
    unionOf(position, node, list.get());
    return m_factory.createNodeSet(list);
  }
  case OpCodes::opFuncName0:
  case OpCodes::opFuncName1:
  case OpCodes::opFuncLocalName0:
  case OpCodes::opFuncLocalName1:
    return m_factory.createStringReference(nameFunction(position, node));
  default:
    break;
  }
  switch (staticType(position)) {
  case eBoolean:
    return m_factory.createBoolean(boolean(position, node));
  case eNumber:
    return m_factory.createNumber(number(position, node));
  default:
    error(KestroMessages::InvalidOpCode_1Param, node, code);
  }
}

XObjectPtr XPathEvaluation::variable(int position) {
  const KestroQNameByReference name(token(op(position + 2)).str(), token(op(position + 3)).str());
  return m_context.getVariable(name, m_path.getLocator());
}

XObjectPtr XPathEvaluation::callFunction(int position, KestroNode *node) {
  const int id = op(position + 2);
  const Function *function =
      id >= 0 && id < XPathFunctionTable::eTableSize ? XPath::s_functions[id] : nullptr;
  if (function == nullptr) {
    // The slot was emptied: the name is known to the compiler but nothing answers it.
    KestroDOMString name(m_context.getMemoryManager());
    XPath::s_functions.idToName(id, name);
    error(KestroMessages::FunctionNumberNotAvailable_1Param, node, &name);
  }
  const int argumentCount = op(position + 3);
  const Function::Locator *locator = m_path.getLocator();
  int argument = position + 4;
  switch (argumentCount) {
  case 0:
    return function->execute(m_context, node, locator);
  case 1:
    return function->execute(m_context, node, value(argument, node), locator);
  case 2: {
    XObjectPtr first = value(argument, node);
    XObjectPtr second = value(next(argument), node);
    return function->execute(m_context, node, std::move(first), std::move(second), locator);
  }
  case 3: {
    XObjectPtr first = value(argument, node);
    argument = next(argument);
    XObjectPtr second = value(argument, node);
    XObjectPtr third = value(next(argument), node);
    return function->execute(m_context, node, std::move(first), std::move(second), std::move(third),
                             locator);
  }
  default:
    break;
  }
  Function::XObjectArgVectorType arguments(m_context.getMemoryManager());
  arguments.reserve(static_cast<std::size_t>(argumentCount));
  for (; op(argument) != OpCodes::opEnd; argument = next(argument)) {
    arguments.push_back(value(argument, node));
  }
  return function->execute(m_context, node, arguments, locator);
}

XObjectPtr XPathEvaluation::callExtension(int position, KestroNode *node) {
  const KestroDOMString &space = token(op(position + 2)).str();
  const KestroDOMString &name = token(op(position + 3)).str();
  XPathExecutionContext::XObjectArgVectorType arguments(m_context.getMemoryManager());
  for (int argument = position + 4; op(argument) != OpCodes::opEnd; argument = next(argument)) {
    arguments.push_back(value(argument, node));
  }
  return m_context.extFunction(space, name, node, arguments, m_path.getLocator());
}

// --- the boolean form -------------------------------------------------------------------------

bool XPathEvaluation::boolean(int position, KestroNode *node) {
  const int code = op(position);
  switch (code) {
  case OpCodes::opXPath:
  case OpCodes::opGroup:
    return boolean(position + 2, node);
  case OpCodes::opOr:
  case OpCodes::opAnd:
    return logical(position, node);
  case OpCodes::opNotEquals:
  case OpCodes::opEquals:
  case OpCodes::opLessOrEqual:
  case OpCodes::opLess:
  case OpCodes::opGreaterOrEqual:
  case OpCodes::opGreater:
    return compare(position, node);
  case OpCodes::opFuncNot:
    return !boolean(position + 2, node);
  case OpCodes::opFuncBoolean:
    return boolean(position + 2, node);
  case OpCodes::opFuncTrue:
    return true;
  case OpCodes::opFuncFalse:
    return false;
  case OpCodes::opLiteral:
    return !token(op(position + 2)).str().empty();
  case OpCodes::opLocationPath:
    return pathHasNodes(position, node);
  case OpCodes::opUnion:
    return unionHasNodes(position, node);
  case OpCodes::opFuncName0:
  case OpCodes::opFuncName1:
  case OpCodes::opFuncLocalName0:
  case OpCodes::opFuncLocalName1:
    return !nameFunction(position, node).empty();
  default:
    break;
  }
  if (staticType(position) == eNumber) {
    return XObject::boolean(number(position, node));
  }
  return value(position, node)->boolean(m_context);
}

bool XPathEvaluation::logical(int position, KestroNode *node) {
  // A long chain of or/and may nest on either side. The left side is walked down its
  // spine and worked out from the innermost operand outwards; the right operand of
  // the outermost operator, when it is another or/and, is taken as the next round
  // instead of a call. Right operands are evaluated only when they can matter.
  // An operator's left operand starts two cells after it, so the operators of the
  // spine sit at at, at + 2, ... up to just before the innermost operand.
  const auto isLogical = [](int code) { return code == OpCodes::opOr || code == OpCodes::opAnd; };
  int at = position;
  for (;;) {
    int innermost = at;
    while (isLogical(op(innermost))) {
      innermost += 2;
    }
    bool result = boolean(innermost, node);
    for (int level = innermost - 2; level > at; level -= 2) {
      if (result == (op(level) == OpCodes::opAnd)) {
        result = boolean(next(level + 2), node);
      }
    }
    if (result != (op(at) == OpCodes::opAnd)) {
      return result; // true for or, false for and: decided
    }
    const int right = next(at + 2);
    if (!isLogical(op(right))) {
      return boolean(right, node);
    }
    at = right;
  }
}

const KestroDOMString *XPathEvaluation::stringValueReference(const KestroNode &node) const {
  if (m_stripping) {
    return nullptr; // which text counts is the context's to say
  }
  switch (node.getNodeType()) {
  case KestroNode::TEXT_NODE:
  case KestroNode::CDATA_SECTION_NODE:
  case KestroNode::ATTRIBUTE_NODE:
  case KestroNode::COMMENT_NODE:
  case KestroNode::PROCESSING_INSTRUCTION_NODE:
    return &node.getNodeValue();
  case KestroNode::ELEMENT_NODE: {
    // The usual field element: no children or a single text child.
    const KestroNode *child = node.getFirstChild();
    if (child == nullptr) {
      return &DOMServices::s_emptyString;
    }
    const KestroNode::NodeType type = child->getNodeType();
    if (child->getNextSibling() == nullptr &&
        (type == KestroNode::TEXT_NODE || type == KestroNode::CDATA_SECTION_NODE)) {
      return &child->getNodeValue();
    }
    return nullptr;
  }
  default:
    return nullptr;
  }
}

double XPathEvaluation::numberOf(const KestroNode &node) {
  if (const KestroDOMString *text = stringValueReference(node)) {
    double value = 0;
    if (shortDigitRun(*text, value)) {
      return value;
    }
    return DoubleSupport::toDouble(*text, m_context.getMemoryManager());
  }
  return XObject::number(m_context, node);
}

bool XPathEvaluation::compareNodesWith(int nodesPosition, int otherPosition, int code,
                                       bool nodesOnLeft, eStaticType otherType, KestroNode *node) {
  // With the relation turned so that the node-set stands on its left.
  if (!nodesOnLeft) {
    code = turned(code);
  }
  const bool equality = code == OpCodes::opEquals || code == OpCodes::opNotEquals;
  if (otherType == eBoolean) {
    // The node-set counts as its boolean.
    const bool other = boolean(otherPosition, node);
    const bool mine = boolean(nodesPosition, node);
    if (equality) {
      return (mine == other) == (code == OpCodes::opEquals);
    }
    return numbersCompare(mine ? 1.0 : 0.0, code, other ? 1.0 : 0.0);
  }
  if (equality && otherType == eString && op(otherPosition) == OpCodes::opLiteral) {
    // name='literal': answered node by node along the axis, stopping at the first
    // that compares, without gathering the node-set first.
    const int stepPosition = singleForwardStep(nodesPosition);
    if (stepPosition >= 0) {
      return node != nullptr &&
             someStepNodeCompares(stepPosition, node, code, token(op(otherPosition + 2)).str());
    }
  }
  CachedList scratch(m_context);
  const XObjectPtr holder = nodes(nodesPosition, node, scratch.get());
  const NodeRefListBase &list = holder.null() ? scratch.get() : holder->nodeset();
  const NodeRefListBase::size_type length = list.getLength();
  if (length == 0) {
    return false;
  }
  if (equality && otherType == eString) {
    if (op(otherPosition) == OpCodes::opLiteral) {
      return someNodeCompares(list, code, &token(op(otherPosition + 2)).str(), 0);
    }
    CachedString other(m_context);
    string(otherPosition, node, other.get());
    return someNodeCompares(list, code, &other.get(), 0);
  }
  return someNodeCompares(list, code, nullptr, number(otherPosition, node));
}

int XPathEvaluation::turned(int code) {
  switch (code) {
  case OpCodes::opLess:
    return OpCodes::opGreater;
  case OpCodes::opLessOrEqual:
    return OpCodes::opGreaterOrEqual;
  case OpCodes::opGreater:
    return OpCodes::opLess;
  case OpCodes::opGreaterOrEqual:
    return OpCodes::opLessOrEqual;
  default:
    return code;
  }
}

bool XPathEvaluation::someStepNodeCompares(int stepPosition, KestroNode *node, int code,
                                           const KestroDOMString &other) {
  // Most candidates hold their string value whole; a scratch string is only
  // borrowed for the first that does not.
  std::optional<CachedString> textGuard;
  const bool wanted = code == OpCodes::opEquals;
  const NodeTester test(*this, stepPosition);
  bool found = false;
  auto visit = [&](KestroNode *candidate) {
    if (!test.accepts(*candidate)) {
      return false;
    }
    const KestroDOMString *text = stringValueReference(*candidate);
    if (text == nullptr) {
      if (!textGuard) {
        textGuard.emplace(m_context);
      }
      textGuard->get().clear();
      XObject::string(*candidate, m_context, textGuard->get());
      text = &textGuard->get();
    }
    found = (*text == other) == wanted;
    return found;
  };
  walkAxis(op(stepPosition), *node, visit);
  return found;
}

bool XPathEvaluation::someNodeCompares(const NodeRefListBase &list, int code,
                                       const KestroDOMString *other, double otherNumber) {
  const NodeRefListBase::size_type length = list.getLength();
  if (other != nullptr) {
    // An equality with a string: the string values themselves, uncopied where the
    // node holds its value whole.
    std::optional<CachedString> textGuard;
    const bool wanted = code == OpCodes::opEquals;
    for (NodeRefListBase::size_type i = 0; i < length; ++i) {
      const KestroNode &candidate = *list.item(i);
      const KestroDOMString *text = stringValueReference(candidate);
      if (text == nullptr) {
        if (!textGuard) {
          textGuard.emplace(m_context);
        }
        textGuard->get().clear();
        XObject::string(candidate, m_context, textGuard->get());
        text = &textGuard->get();
      }
      if ((*text == *other) == wanted) {
        return true;
      }
    }
    return false;
  }
  for (NodeRefListBase::size_type i = 0; i < length; ++i) {
    if (numbersCompare(numberOf(*list.item(i)), code, otherNumber)) {
      return true;
    }
  }
  return false;
}

bool XPathEvaluation::compareNodeSets(int left, int right, int code, KestroNode *node) {
  CachedList leftScratch(m_context);
  const XObjectPtr leftHolder = nodes(left, node, leftScratch.get());
  const NodeRefListBase &leftList = leftHolder.null() ? leftScratch.get() : leftHolder->nodeset();
  if (leftList.getLength() == 0) {
    return false;
  }
  CachedList rightScratch(m_context);
  const XObjectPtr rightHolder = nodes(right, node, rightScratch.get());
  const NodeRefListBase &rightList =
      rightHolder.null() ? rightScratch.get() : rightHolder->nodeset();
  if (rightList.getLength() == 0) {
    return false;
  }
  // The usual case, a node-set against one node (a[x = following-sibling::a[1]/x]),
  // is a node-set against that node's string value.
  const bool rightSingle = rightList.getLength() == 1;
  if (rightSingle || leftList.getLength() == 1) {
    const NodeRefListBase &many = rightSingle ? leftList : rightList;
    const KestroNode &single = *(rightSingle ? rightList : leftList).item(0);
    const int relation = rightSingle ? code : turned(code);
    if (relation != OpCodes::opEquals && relation != OpCodes::opNotEquals) {
      return someNodeCompares(many, relation, nullptr, numberOf(single));
    }
    if (const KestroDOMString *text = stringValueReference(single)) {
      return someNodeCompares(many, relation, text, 0);
    }
    CachedString text(m_context);
    XObject::string(single, m_context, text.get());
    return someNodeCompares(many, relation, &text.get(), 0);
  }
  const XObjectPtr l = leftHolder.null() ? m_factory.createNodeSet(leftScratch) : leftHolder;
  const XObjectPtr r = rightHolder.null() ? m_factory.createNodeSet(rightScratch) : rightHolder;
  return valuesCompare(*l, code, *r, m_context);
}

bool XPathEvaluation::compare(int position, KestroNode *node) {
  if (!isComparison(op(position + 2))) {
    return compareOnce(position, node);
  }
  // 1 < 2 < 3…: the left operand of each outer relation is the boolean of the one
  // inside it, so a chain is worked out from the innermost relation outwards.
  // The relations sit at position, position + 2, ... as each one's left operand
  // starts two cells after it.
  int innermost = position;
  while (isComparison(op(innermost + 2))) {
    innermost += 2;
  }
  bool result = compareOnce(innermost, node);
  for (int at = innermost - 2; at >= position; at -= 2) {
    result = compareBoolean(result, op(at), next(at + 2), node);
  }
  return result;
}

bool XPathEvaluation::compareBoolean(bool left, int code, int right, KestroNode *node) {
  const eStaticType rightType = staticType(right);
  if (rightType == eAny) {
    // A variable or a function: whatever it is, the value rules decide.
    const XObjectPtr l = m_factory.createBoolean(left);
    const XObjectPtr r = value(right, node);
    return valuesCompare(*l, code, *r, m_context);
  }
  // Against a boolean, equality compares booleans and the other relations numbers; a
  // node-set takes part as its boolean in both.
  if (code == OpCodes::opEquals || code == OpCodes::opNotEquals) {
    return (left == boolean(right, node)) == (code == OpCodes::opEquals);
  }
  const double r = rightType == eNodeSet ? (boolean(right, node) ? 1.0 : 0.0) : number(right, node);
  return numbersCompare(left ? 1.0 : 0.0, code, r);
}

bool XPathEvaluation::compareOnce(int position, KestroNode *node) {
  const int code = op(position);
  const int left = position + 2;
  const int right = next(left);
  const eStaticType leftType = staticType(left);
  const eStaticType rightType = staticType(right);
  if (leftType == eNodeSet && rightType != eNodeSet && rightType != eAny) {
    return compareNodesWith(left, right, code, true, rightType, node);
  }
  if (rightType == eNodeSet && leftType != eNodeSet && leftType != eAny) {
    return compareNodesWith(right, left, code, false, leftType, node);
  }
  if (leftType == eNodeSet && rightType == eNodeSet) {
    return compareNodeSets(left, right, code, node);
  }
  const bool primitive =
      leftType != eNodeSet && leftType != eAny && rightType != eNodeSet && rightType != eAny;
  if (primitive) {
    // Neither side can be a node-set or a fragment, so the comparison rules reduce
    // to one conversion each, made without value objects.
    if (code == OpCodes::opEquals || code == OpCodes::opNotEquals) {
      bool equal = false;
      if (leftType == eBoolean || rightType == eBoolean) {
        const bool l = boolean(left, node);
        equal = l == boolean(right, node);
      } else if (leftType == eNumber || rightType == eNumber) {
        const double l = number(left, node);
        equal = DoubleSupport::equal(l, number(right, node));
      } else {
        CachedString l(m_context);
        CachedString r(m_context);
        string(left, node, l.get());
        string(right, node, r.get());
        equal = l.get() == r.get();
      }
      return code == OpCodes::opEquals ? equal : !equal;
    }
    const double l = number(left, node);
    return numbersCompare(l, code, number(right, node));
  }
  const XObjectPtr l = value(left, node);
  const XObjectPtr r = value(right, node);
  return valuesCompare(*l, code, *r, m_context);
}

// --- the number form --------------------------------------------------------------------------

double XPathEvaluation::operand(int position, KestroNode *node) {
  if (op(position) == OpCodes::opNumberLiteral) {
    return m_expression.getNumberLiteral(op(position + 2));
  }
  return number(position, node);
}

bool XPathEvaluation::isArithmetic(int code) {
  return code >= OpCodes::opPlus && code <= OpCodes::opMod;
}

bool XPathEvaluation::isComparison(int code) {
  return code >= OpCodes::opNotEquals && code <= OpCodes::opGreater;
}

double XPathEvaluation::arithmetic(int position, KestroNode *node) {
  // a+b+c… nests on the left: a chain of any length is walked down its left spine
  // and then worked out on the way back up, without a frame per operator. Operands
  // are still taken left to right. Each operator's left operand starts two cells
  // after it, so the operators sit at position, position + 2, ...
  int innermost = position;
  while (isArithmetic(op(innermost))) {
    innermost += 2;
  }
  double result = operand(innermost, node);
  for (int at = innermost - 2; at >= position; at -= 2) {
    const double r = operand(next(at + 2), node);
    switch (op(at)) {
    case OpCodes::opPlus:
      result = DoubleSupport::add(result, r);
      break;
    case OpCodes::opMinus:
      result = DoubleSupport::subtract(result, r);
      break;
    case OpCodes::opMult:
      result = DoubleSupport::multiply(result, r);
      break;
    case OpCodes::opDiv:
      result = DoubleSupport::divide(result, r);
      break;
    default:
      result = DoubleSupport::modulus(result, r);
      break;
    }
  }
  return result;
}

double XPathEvaluation::number(int position, KestroNode *node) {
  const int code = op(position);
  switch (code) {
  case OpCodes::opXPath:
  case OpCodes::opGroup:
    return number(position + 2, node);
  case OpCodes::opPlus:
  case OpCodes::opMinus:
  case OpCodes::opMult:
  case OpCodes::opDiv:
  case OpCodes::opMod:
    return arithmetic(position, node);
  case OpCodes::opNeg: {
    // - - - x: count the signs instead of recursing through them.
    bool negate = false;
    int operandPosition = position;
    for (; op(operandPosition) == OpCodes::opNeg; operandPosition += 2) {
      negate = !negate;
    }
    const double value = number(operandPosition, node);
    return negate ? DoubleSupport::negative(value) : value;
  }
  case OpCodes::opNumberLiteral:
    return m_expression.getNumberLiteral(op(position + 2));
  case OpCodes::opLiteral:
    return token(op(position + 2)).num();
  case OpCodes::opFuncPosition:
    return node == nullptr ? 0.0 : static_cast<double>(m_context.getContextNodeListPosition(*node));
  case OpCodes::opFuncLast:
    return static_cast<double>(m_context.getContextNodeListLength());
  case OpCodes::opFuncCount:
    return count(position, node);
  case OpCodes::opFuncFloor:
    return DoubleSupport::floor(number(position + 2, node));
  case OpCodes::opFuncCeiling:
    return DoubleSupport::ceiling(number(position + 2, node));
  case OpCodes::opFuncRound:
    return DoubleSupport::round(number(position + 2, node));
  case OpCodes::opFuncNumber0:
    return node == nullptr ? DoubleSupport::getNaN() : numberOf(*node);
  case OpCodes::opFuncNumber1:
    return number(position + 2, node);
  case OpCodes::opFuncStringLength0:
  case OpCodes::opFuncStringLength1:
    return stringLength(position, node);
  case OpCodes::opFuncSum:
    return sum(position, node);
  case OpCodes::opLocationPath:
  case OpCodes::opUnion: {
    CachedList scratch(m_context);
    XObjectPtr holder;
    const KestroNode *first = firstNode(position, node, scratch.get(), holder);
    return first == nullptr ? DoubleSupport::getNaN() : numberOf(*first);
  }
  default:
    break;
  }
  switch (staticType(position)) {
  case eBoolean:
    return boolean(position, node) ? 1.0 : 0.0;
  case eString: {
    CachedString text(m_context);
    string(position, node, text.get());
    return XObject::number(text.get(), m_context.getMemoryManager());
  }
  default:
    return value(position, node)->num(m_context);
  }
}

// --- the string and character forms -----------------------------------------------------------

void XPathEvaluation::string(int position, KestroNode *node, KestroDOMString &result) {
  const int code = op(position);
  switch (code) {
  case OpCodes::opXPath:
  case OpCodes::opGroup:
    string(position + 2, node, result);
    return;
  case OpCodes::opLiteral:
    result.append(token(op(position + 2)).str());
    return;
  case OpCodes::opNumberLiteral:
    XObject::string(m_expression.getNumberLiteral(op(position + 2)), result);
    return;
  case OpCodes::opFuncName0:
  case OpCodes::opFuncName1:
  case OpCodes::opFuncLocalName0:
  case OpCodes::opFuncLocalName1:
    result.append(nameFunction(position, node));
    return;
  case OpCodes::opLocationPath:
  case OpCodes::opUnion: {
    const int stepPosition = position + 2;
    if (code == OpCodes::opLocationPath && op(stepPosition) == OpCodes::opAxisSelf &&
        op(stepPosition + 3) == OpCodes::opNodeTypeNode &&
        op(stepPosition + 1) == op(stepPosition + 2) &&
        op(next(stepPosition)) == OpCodes::opEnd) {
      // `.`, as in value-of select=".": the node itself, no list to gather.
      if (node != nullptr) {
        XObject::string(*node, m_context, result);
      }
      return;
    }
    CachedList scratch(m_context);
    XObjectPtr holder;
    if (const KestroNode *first = firstNode(position, node, scratch.get(), holder)) {
      XObject::string(*first, m_context, result);
    }
    return;
  }
  default:
    break;
  }
  switch (staticType(position)) {
  case eBoolean:
    XObject::string(boolean(position, node), result);
    return;
  case eNumber:
    XObject::string(number(position, node), result);
    return;
  default:
    value(position, node)->str(m_context, result);
    return;
  }
}

void XPathEvaluation::characters(int position, KestroNode *node, FormatterListener &listener,
                                 MemberFunctionPtr function) {
  const int code = op(position);
  if (code == OpCodes::opLocationPath || code == OpCodes::opUnion) {
    CachedList scratch(m_context);
    XObjectPtr holder;
    if (const KestroNode *first = firstNode(position, node, scratch.get(), holder)) {
      XObject::string(*first, m_context, listener, function);
    }
    return;
  }
  if (code == OpCodes::opLiteral) {
    const KestroDOMString &text = token(op(position + 2)).str();
    if (!text.empty()) {
      (listener.*function)(text.c_str(), text.length());
    }
    return;
  }
  if (staticType(position) == eAny) {
    value(position, node)->str(m_context, listener, function);
    return;
  }
  CachedString text(m_context);
  string(position, node, text.get());
  if (!text.get().empty()) {
    (listener.*function)(text.get().c_str(), text.get().length());
  }
}

bool XPathEvaluation::pathHasNodes(int position, KestroNode *node) {
  // Only the last step stops at its first node; the steps before it still build
  // their node-sets, so that no node is reached twice through them.
  const int first = position + 2;
  int last = first;
  int beforeLast = -1;
  for (int at = first; op(stepEnd(at)) != OpCodes::opEnd; at = stepEnd(at)) {
    beforeLast = at;
    last = stepEnd(at);
  }
  // .//x: descendant::x from each node before the two steps.
  const bool descendants = beforeLast >= 0 && isPlainDescendantOrSelf(beforeLast) &&
                           op(last) == OpCodes::opAxisChild && !hasPredicates(last);
  const int lastStart = descendants ? beforeLast : last;
  if (lastStart == first) {
    return stepHasNodes(last, node, descendants);
  }
  CachedList prefixGuard(m_context);
  MutableNodeRefList &prefix = prefixGuard.get();
  pathSteps(first, lastStart, node, prefix);
  const NodeRefListBase::size_type length = prefix.getLength();
  for (NodeRefListBase::size_type i = 0; i < length; ++i) {
    if (stepHasNodes(last, prefix.item(i), descendants)) {
      return true;
    }
  }
  return false;
}

int XPathEvaluation::stepEnd(int stepPosition) const {
  int after = next(stepPosition);
  if (!isAxis(op(stepPosition))) {
    // A filter expression's predicates follow its primary.
    while (op(after) == OpCodes::opPredicate || op(after) == OpCodes::opPredicatePositional) {
      after = next(after);
    }
  }
  return after;
}

bool XPathEvaluation::stepHasNodes(int stepPosition, KestroNode *node, bool descendants) {
  if (node == nullptr || !isAxis(op(stepPosition)) || !isPositionFree(stepPosition)) {
    CachedList found(m_context);
    step(stepPosition, node, found.get());
    return found.get().getLength() != 0;
  }
  const NodeTester test(*this, stepPosition);
  const int predicates = stepPosition + op(stepPosition + 2);
  auto accepted = [&](KestroNode *candidate) {
    return test.accepts(*candidate) && predicatesAccept(predicates, candidate);
  };
  return walkAxis(descendants ? static_cast<int>(OpCodes::opAxisDescendant) : op(stepPosition),
                  *node, accepted);
}

bool XPathEvaluation::predicatesAccept(int predicatePosition, KestroNode *candidate) {
  for (int predicate = predicatePosition;
       op(predicate) == OpCodes::opPredicate || op(predicate) == OpCodes::opPredicatePositional;
       predicate = next(predicate)) {
    if (!boolean(predicate + 2, candidate)) {
      return false;
    }
  }
  return true;
}

bool XPathEvaluation::unionHasNodes(int position, KestroNode *node) {
  for (int alternative = position + 2; op(alternative) != OpCodes::opEnd;
       alternative = next(alternative)) {
    if (op(alternative) == OpCodes::opLocationPath) {
      if (pathHasNodes(alternative, node)) {
        return true;
      }
      continue;
    }
    CachedList scratch(m_context);
    const XObjectPtr found = nodes(alternative, node, scratch.get());
    if ((found.null() ? scratch.get() : found->nodeset()).getLength() != 0) {
      return true;
    }
  }
  return false;
}

// --- the node list form -----------------------------------------------------------------------

XObjectPtr XPathEvaluation::nodes(int position, KestroNode *node, MutableNodeRefList &result) {
  switch (op(position)) {
  case OpCodes::opXPath:
  case OpCodes::opGroup:
    return nodes(position + 2, node, result);
  case OpCodes::opLocationPath:
    locationPath(position, node, result);
    return XObjectPtr();
  case OpCodes::opUnion:
    unionOf(position, node, result);
    return XObjectPtr();
  case OpCodes::opVariable:
  case OpCodes::opFunction:
  case OpCodes::opExtFunction: {
    XObjectPtr found = value(position, node);
    if (found.null() || found->getType() != XObject::eTypeNodeSet) {
      error(KestroMessages::ExpressionNotNodeSet, node);
    }
    return found;
  }
  default:
    error(KestroMessages::ExpressionNotNodeSet, node);
  }
}

int XPathEvaluation::singleForwardStep(int position) const {
  if (op(position) != OpCodes::opLocationPath) {
    return -1;
  }
  const int stepPosition = position + 2;
  const int code = op(stepPosition);
  const bool forward = code == OpCodes::opAxisChild || code == OpCodes::opAxisAttribute ||
                       code == OpCodes::opAxisSelf || code == OpCodes::opAxisDescendant ||
                       code == OpCodes::opAxisDescendantOrSelf;
  return forward && !hasPredicates(stepPosition) && op(next(stepPosition)) == OpCodes::opEnd
             ? stepPosition
             : -1;
}

KestroNode *XPathEvaluation::firstNode(int position, KestroNode *node, MutableNodeRefList &scratch,
                                       XObjectPtr &holder) {
  // The first node of one forward step is the first the axis visits that passes the
  // test, so the walk stops there instead of collecting every candidate.
  const int stepPosition = singleForwardStep(position);
  if (stepPosition >= 0) {
    holder = XObjectPtr();
    if (node == nullptr) {
      return nullptr;
    }
    const NodeTester test(*this, stepPosition);
    KestroNode *first = nullptr;
    auto visit = [&](KestroNode *candidate) {
      if (!test.accepts(*candidate)) {
        return false;
      }
      first = candidate;
      return true;
    };
    walkAxis(op(stepPosition), *node, visit);
    return first;
  }
  holder = nodes(position, node, scratch);
  const NodeRefListBase &found = holder.null() ? scratch : holder->nodeset();
  return found.getLength() == 0 ? nullptr : found.item(0);
}

// --- location paths ---------------------------------------------------------------------------

void XPathEvaluation::locationPath(int position, KestroNode *node, MutableNodeRefList &result) {
  pathSteps(position + 2, -1, node, result);
}

void XPathEvaluation::pathSteps(int first, int stop, KestroNode *node, MutableNodeRefList &result) {
  // A path is evaluated a step at a time over the whole node-set reached so far:
  // every node's results of a step depend on that node alone, so this gives the
  // union of the paths from each node, with duplicates dropped at each step
  // rather than multiplied by the steps after it.
  int next = step(first, node, result);
  // An axis never leaves the tree of the node it starts from; only the nodes of
  // a filter expression's primary may come from several documents.
  const bool oneTree = isAxis(op(first));
  CachedList nextGuard(m_context);
  MutableNodeRefList &reached = nextGuard.get();
  while (next != stop && op(next) != OpCodes::opEnd && result.getLength() != 0) {
    reached.clear();
    int after = 0;
    const int child = this->next(next);
    if (oneTree && result.getDocumentOrder() && isPlainDescendantOrSelf(next) && child != stop &&
        op(child) == OpCodes::opAxisChild && isPositionFree(child)) {
      // descendant-or-self::node()/child::t, the expansion of //t, is descendant::t;
      // predicates that do not ask for positions judge each node the same either way.
      descendantsOfEach(child, result, reached);
      const int afterTest = child + op(child + 2);
      if (reached.getLength() != 0 && afterTest != this->next(child)) {
        const ContextNodeListGuard guard(m_context, reached);
        applyPredicates(afterTest, reached);
      }
      after = this->next(child);
    } else {
      after = stepFromEach(next, result, oneTree, reached);
    }
    result.swap(reached);
    next = after;
  }
  if (result.getLength() == 0) {
    result.setDocumentOrder();
  }
}

bool XPathEvaluation::hasPredicates(int stepPosition) const {
  return op(stepPosition + 1) != op(stepPosition + 2);
}

bool XPathEvaluation::isPlainDescendantOrSelf(int stepPosition) const {
  return op(stepPosition) == OpCodes::opAxisDescendantOrSelf && !hasPredicates(stepPosition) &&
         m_expression.getOpCodeArgumentLength(stepPosition) == 1 &&
         op(stepPosition + 3) == OpCodes::opNodeTypeNode;
}

void XPathEvaluation::descendantsOfEach(int childStep, const MutableNodeRefList &from,
                                        MutableNodeRefList &result) {
  // `from` is in document order and in one tree; a node inside the subtree of one
  // already walked
  // has nothing to add, so the walks never overlap and the result comes out in
  // document order without a sort.
  const NodeTester test(*this, childStep);
  KestroNode *walkedUpTo = nullptr; // the first node after the last subtree walked
  bool walkedToTheEnd = false;
  const NodeRefListBase::size_type length = from.getLength();
  for (NodeRefListBase::size_type i = 0; i < length; ++i) {
    KestroNode *const origin = from.item(i);
    if (isAttribute(*origin) || walkedToTheEnd) {
      continue;
    }
    if (walkedUpTo != nullptr && origin != walkedUpTo && !follows(*origin, *walkedUpTo, true)) {
      continue;
    }
    for (KestroNode *walk = origin->getFirstChild(); walk != nullptr;
         walk = nextInSubtree(walk, origin)) {
      if (test.accepts(*walk)) {
        result.addNode(walk);
      }
    }
    walkedUpTo = nextAfterSubtree(origin, nullptr);
    walkedToTheEnd = walkedUpTo == nullptr;
  }
  result.setDocumentOrder();
}

NodeRefListBase::size_type XPathEvaluation::positionalBound(int stepPosition) const {
  const int code = op(stepPosition);
  if (code < OpCodes::opAxisAncestor || code > OpCodes::opMatchAnyAncestorFromRoot) {
    return NodeRefListBase::npos;
  }
  const int predicate = stepPosition + op(stepPosition + 2);
  if (op(predicate) != OpCodes::opPredicate && op(predicate) != OpCodes::opPredicatePositional) {
    return NodeRefListBase::npos;
  }
  // [n], [position() = n], [n = position()], [position() < n], [position() <= n]:
  // nothing after the n-th candidate in axis order can pass.
  const int expression = predicate + 2;
  double bound = 0;
  const auto literal = [this](int position, double &value) {
    if (op(position) != OpCodes::opNumberLiteral) {
      return false;
    }
    value = m_expression.getNumberLiteral(op(position + 2));
    return true;
  };
  const int expressionCode = op(expression);
  if (literal(expression, bound)) {
    if (bound != std::floor(bound)) {
      return 0;
    }
  } else if (expressionCode == OpCodes::opEquals || expressionCode == OpCodes::opLess ||
             expressionCode == OpCodes::opLessOrEqual) {
    const int left = expression + 2;
    const int right = next(left);
    if (op(left) == OpCodes::opFuncPosition && literal(right, bound)) {
      if (expressionCode == OpCodes::opLess) {
        bound = std::ceil(bound) - 1;
      } else if (expressionCode == OpCodes::opLessOrEqual) {
        bound = std::floor(bound);
      } else if (bound != std::floor(bound)) {
        return 0;
      }
    } else if (expressionCode == OpCodes::opEquals && op(right) == OpCodes::opFuncPosition &&
               literal(left, bound)) {
      if (bound != std::floor(bound)) {
        return 0;
      }
    } else {
      return NodeRefListBase::npos;
    }
  } else {
    return NodeRefListBase::npos;
  }
  if (DoubleSupport::isNaN(bound) || bound < 1) {
    return 0;
  }
  // A bound past any real list is no bound.
  if (bound > 1e9) {
    return NodeRefListBase::npos;
  }
  return static_cast<NodeRefListBase::size_type>(bound);
}

bool XPathEvaluation::lastOfSiblings(int stepPosition, KestroNode *node, MutableNodeRefList &list) {
  const int code = op(stepPosition);
  if (code != OpCodes::opAxisChild && code != OpCodes::opAxisFollowingSibling &&
      code != OpCodes::opAxisPrecedingSibling) {
    return false;
  }
  const int predicate = stepPosition + op(stepPosition + 2);
  if ((op(predicate) != OpCodes::opPredicate && op(predicate) != OpCodes::opPredicatePositional) ||
      op(predicate + 2) != OpCodes::opFuncLast || node == nullptr || isAttribute(*node)) {
    return false;
  }
  // [last()] keeps the candidate farthest along the axis: look for it from the far
  // end, which is usually near.
  KestroNode *const parent = code == OpCodes::opAxisChild ? node : node->getParentNode();
  if (parent == nullptr) {
    return false;
  }
  const NodeTester test(*this, stepPosition);
  KestroNode *const stop = code == OpCodes::opAxisChild ? nullptr : node;
  if (code == OpCodes::opAxisPrecedingSibling) {
    for (KestroNode *walk = parent->getFirstChild(); walk != nullptr && walk != stop;
         walk = walk->getNextSibling()) {
      if (test.accepts(*walk)) {
        list.addNode(walk);
        break;
      }
    }
  } else {
    for (KestroNode *walk = parent->getLastChild(); walk != nullptr && walk != stop;
         walk = walk->getPreviousSibling()) {
      if (test.accepts(*walk)) {
        list.addNode(walk);
        break;
      }
    }
  }
  list.setDocumentOrder();
  return true;
}

int XPathEvaluation::step(int position, KestroNode *node, MutableNodeRefList &result) {
  CachedList found(m_context);
  MutableNodeRefList &list = found.get();
  int afterTest = 0;
  if (lastOfSiblings(position, node, list)) {
    // The first predicate is answered: the rest see the one node it keeps.
    afterTest = next(position + op(position + 2));
  } else {
    afterTest = collect(position, node, list, positionalBound(position));
  }
  int after = afterTest;
  if (op(afterTest) == OpCodes::opPredicate || op(afterTest) == OpCodes::opPredicatePositional) {
    const ContextNodeListGuard guard(m_context, list);
    after = applyPredicates(afterTest, list);
  }
  if (list.getLength() == 0) {
    result.clear();
    result.setDocumentOrder();
    return after;
  }
  const bool reverse = list.getReverseDocumentOrder();
  result.swap(list);
  if (reverse) {
    result.reverse();
  }
  return after;
}

int XPathEvaluation::stepFromEach(int position, const MutableNodeRefList &from, bool oneTree,
                                  MutableNodeRefList &result) {
  const int after = next(position);
  if (oneTree && from.getDocumentOrder() && isPositionFree(position) &&
      unionOfAxis(position, from, result)) {
    return after;
  }
  const int code = op(position);
  if (oneTree && from.getDocumentOrder() && !hasPredicates(position) &&
      (code == OpCodes::opAxisChild || code == OpCodes::opAxisAttribute)) {
    ownNodesOfEach(position, from, result);
    return after;
  }
  // Before an unfiltered descendant step (the expansion of //), a node inside the
  // subtree of a node already stepped from adds nothing: its descendants are
  // among that node's. Skipping it keeps a//b//c linear in a deep tree.
  const bool skipNested =
      oneTree && from.getDocumentOrder() &&
      (code == OpCodes::opAxisDescendant || code == OpCodes::opAxisDescendantOrSelf) &&
      !hasPredicates(position);
  const KestroNode *subtreeEnd = nullptr;
  bool insideSubtree = false;

  // Each node's results come in document order; while they also follow one another
  // they are simply appended. Results that interleave wait in `pending`, which is
  // merged in whenever it has grown as large as the result: memory stays within a
  // small multiple of the union, however much the nodes' results overlap.
  CachedList partGuard(m_context);
  MutableNodeRefList &part = partGuard.get();
  CachedList pendingGuard(m_context);
  MutableNodeRefList &pending = pendingGuard.get();
  const auto mergePending = [&] {
    pending.sortInDocOrder(m_context);
    result.addNodesInDocOrder(pending, m_context);
    pending.clear();
  };
  const NodeRefListBase::size_type length = from.getLength();
  for (NodeRefListBase::size_type i = 0; i < length; ++i) {
    KestroNode *const origin = from.item(i);
    if (skipNested && origin->isIndexed() && !isAttribute(*origin)) {
      if (insideSubtree && (subtreeEnd == nullptr || origin->getIndex() < subtreeEnd->getIndex())) {
        continue;
      }
      subtreeEnd = nextAfterSubtree(origin, nullptr);
      insideSubtree = subtreeEnd == nullptr || subtreeEnd->isIndexed();
    }
    part.clear();
    step(position, origin, part);
    if (part.getLength() == 0) {
      continue;
    }
    if (result.getLength() == 0) {
      result.swap(part);
      continue;
    }
    if (oneTree && follows(*part.item(0), *result.item(result.getLength() - 1), true)) {
      result.addNodes(part);
      continue;
    }
    pending.addNodes(part);
    if (pending.getLength() >= result.getLength() + s_pendingSlack) {
      mergePending();
    }
  }
  if (pending.getLength() != 0) {
    mergePending();
  }
  result.setDocumentOrder();
  return after;
}

void XPathEvaluation::ownNodesOfEach(int position, const MutableNodeRefList &from,
                                     MutableNodeRefList &result) {
  // A node has one parent and attributes of its own, so the steps from distinct
  // nodes never meet, and each comes in document order: their concatenation needs a
  // sort only where a node of `from` lies inside an earlier one's subtree.
  const bool children = op(position) == OpCodes::opAxisChild;
  const NodeTester test(*this, position);
  bool ordered = true;
  // Siblings hold no one another: while the nodes share a parent, no look at the
  // order is needed.
  const NodeRefListBase::size_type length = from.getLength();
  const KestroNode *const firstParent = length == 0 ? nullptr : from.item(0)->getParentNode();
  bool siblings = firstParent != nullptr;
  const auto walkAll = [&](auto accepted) {
    auto add = [&](KestroNode *candidate) {
      if (accepted(*candidate)) {
        result.addNode(candidate);
      }
      return false;
    };
    for (NodeRefListBase::size_type i = 0; i < length; ++i) {
      KestroNode &origin = *from.item(i);
      const NodeRefListBase::size_type before = result.getLength();
      if (children) {
        walkChildren(origin, add);
      } else {
        walkAttributes(origin, add);
      }
      if (!ordered || before == 0 || result.getLength() == before) {
        continue;
      }
      siblings = siblings && origin.getParentNode() == firstParent;
      if (!siblings && !follows(*result.item(before), *result.item(before - 1), true)) {
        ordered = false;
      }
    }
  };
  // The kind of test is decided once, outside the walks.
  if (test.isElementName()) {
    walkAll([&](const KestroNode &node) { return test.acceptsElement(node); });
  } else {
    walkAll([&](const KestroNode &node) { return test.accepts(node); });
  }
  if (!ordered) {
    result.sortInDocOrder(m_context);
  }
  result.setDocumentOrder();
}

void XPathEvaluation::putInDocumentOrder(MutableNodeRefList &list) {
  // The walks of one parent, or of one chain of ancestors, come in (reverse)
  // document order already: one look along the list spares the sort.
  const NodeRefListBase::size_type length = list.getLength();
  bool ascending = true;
  bool descending = true;
  for (NodeRefListBase::size_type i = 1; i < length && (ascending || descending); ++i) {
    const bool after = follows(*list.item(i), *list.item(i - 1), true);
    ascending = ascending && after;
    descending = descending && !after;
  }
  if (ascending) {
    list.setDocumentOrder();
  } else if (descending) {
    list.setReverseDocumentOrder();
    list.reverse();
  } else {
    list.sortInDocOrder(m_context);
  }
}

bool XPathEvaluation::isPositionFree(int stepPosition) const {
  for (int predicate = stepPosition + op(stepPosition + 2);
       op(predicate) == OpCodes::opPredicate || op(predicate) == OpCodes::opPredicatePositional;
       predicate = next(predicate)) {
    if (!isPredicatePositionFree(predicate)) {
      return false;
    }
  }
  return true;
}

bool XPathEvaluation::isPredicatePositionFree(int predicate) const {
  // The compiler marks the predicates that call position(), last() or an extension
  // function (which may ask the context anything) in their own context.
  if (op(predicate) == OpCodes::opPredicatePositional) {
    return false;
  }
  // A number, or a value that may turn out to be one, selects by position.
  const eStaticType type = staticType(predicate + 2);
  return type != eNumber && type != eAny;
}

NodeRefListBase::size_type XPathEvaluation::literalPosition(int predicate) const {
  const int expression = predicate + 2;
  if (op(expression) != OpCodes::opNumberLiteral) {
    return 0;
  }
  const double wanted = m_expression.getNumberLiteral(op(expression + 2));
  if (!(wanted >= 1 && wanted <= 1e9) || wanted != std::floor(wanted)) {
    return 0;
  }
  return static_cast<NodeRefListBase::size_type>(wanted);
}

void XPathEvaluation::keepNthPassing(int predicatePosition, NodeRefListBase::size_type wanted,
                                     MutableNodeRefList &list) {
  const int expression = predicatePosition + 2;
  KestroNode *kept = nullptr;
  NodeRefListBase::size_type passed = 0;
  const NodeRefListBase::size_type length = list.getLength();
  for (NodeRefListBase::size_type i = 0; i < length; ++i) {
    KestroNode *const candidate = list.item(i);
    if (boolean(expression, candidate) && ++passed == wanted) {
      kept = candidate;
      break;
    }
  }
  list.clear();
  if (kept != nullptr) {
    list.addNode(kept);
    list.setDocumentOrder();
  }
}

bool XPathEvaluation::unionOfAxis(int position, const MutableNodeRefList &from,
                                  MutableNodeRefList &result) {
  const int code = op(position);
  CachedList foundGuard(m_context);
  MutableNodeRefList &found = foundGuard.get();
  const NodeTester test(*this, position);
  auto add = [&](KestroNode *candidate) {
    if (test.accepts(*candidate)) {
      found.addNode(candidate);
    }
    return false;
  };
  const NodeRefListBase::size_type length = from.getLength();
  switch (code) {
  case OpCodes::opAxisFollowingSibling:
  case OpCodes::opAxisPrecedingSibling: {
    // Of the nodes with one parent, the first (for following-sibling) or the last
    // (for preceding-sibling) reaches every sibling the others reach.
    NodeSet parents = makeNodeSet(m_context.getMemoryManager());
    const bool forward = code == OpCodes::opAxisFollowingSibling;
    for (NodeRefListBase::size_type i = 0; i < length; ++i) {
      KestroNode *const origin = from.item(forward ? i : length - 1 - i);
      if (isAttribute(*origin) || !parents.insert(origin->getParentNode()).second) {
        continue;
      }
      if (forward) {
        walkFollowingSiblings(*origin, add);
      } else {
        walkPrecedingSiblings(*origin, add);
      }
    }
    putInDocumentOrder(found);
    break;
  }
  case OpCodes::opAxisFollowing: {
    // following(n) is everything from the first node after n's subtree to the end,
    // so the node whose subtree ends first reaches all the others reach. Nodes of
    // `from` past that point cannot end sooner.
    KestroNode *start = nullptr;
    bool started = false;
    for (NodeRefListBase::size_type i = 0; i < length; ++i) {
      KestroNode *const origin = from.item(i);
      if (started && start != nullptr && (origin == start || follows(*origin, *start, true))) {
        break;
      }
      KestroNode *const candidate = followingStart(*origin);
      if (!started ||
          (candidate != nullptr && (start == nullptr || follows(*start, *candidate, true)))) {
        start = candidate;
        started = true;
      }
    }
    walkOnwards(start, add);
    found.setDocumentOrder();
    break;
  }
  case OpCodes::opAxisPreceding:
    // Whatever precedes a node precedes every later node too, unless it is one of
    // that node's ancestors, which come before the earlier node as well: the last
    // node reaches all the others reach.
    walkPreceding(*from.item(length - 1), add);
    found.reverse();
    found.setDocumentOrder();
    break;
  case OpCodes::opAxisAncestor:
  case OpCodes::opAxisAncestorOrSelf:
  case OpCodes::opAxisParent: {
    // Upward walks stop at the first node another walk has passed: its own
    // ancestors have been seen from there.
    NodeSet seen = makeNodeSet(m_context.getMemoryManager());
    for (NodeRefListBase::size_type i = 0; i < length; ++i) {
      KestroNode *up = from.item(i);
      if (code != OpCodes::opAxisAncestorOrSelf) {
        up = parentOf(*up);
      }
      for (; up != nullptr && seen.insert(up).second; up = parentOf(*up)) {
        add(up);
        if (code == OpCodes::opAxisParent) {
          break;
        }
      }
    }
    putInDocumentOrder(found);
    break;
  }
  default:
    return false;
  }
  const int afterTest = position + op(position + 2);
  if (found.getLength() != 0 &&
      (op(afterTest) == OpCodes::opPredicate || op(afterTest) == OpCodes::opPredicatePositional)) {
    // The predicates do not look at positions, so they may judge the union at once.
    const ContextNodeListGuard guard(m_context, found);
    applyPredicates(afterTest, found);
  }
  result.swap(found);
  result.setDocumentOrder();
  return true;
}

bool XPathEvaluation::follows(const KestroNode &later, const KestroNode &earlier,
                              bool sameTree) const {
  if (sameTree && later.isIndexed() && earlier.isIndexed()) {
    return later.getIndex() > earlier.getIndex();
  }
  return m_context.isNodeAfter(later, earlier);
}

int XPathEvaluation::applyPredicates(int position, MutableNodeRefList &list) {
  while (op(position) == OpCodes::opPredicate || op(position) == OpCodes::opPredicatePositional) {
    const int following = next(position);
    if (list.getLength() == 0) {
      position = following;
      continue;
    }
    // [test][n], as in key('k', $v)[test][1]: the n-th node that passes is all the
    // second predicate keeps, so the test stops there instead of judging them all.
    const int code = op(following);
    if (code == OpCodes::opPredicate || code == OpCodes::opPredicatePositional) {
      const NodeRefListBase::size_type wanted = literalPosition(following);
      if (wanted != 0 && isPredicatePositionFree(position)) {
        keepNthPassing(position, wanted, list);
        position = next(following);
        continue;
      }
    }
    filter(position, list);
    position = following;
  }
  return position;
}

void XPathEvaluation::filter(int predicatePosition, MutableNodeRefList &list) {
  const int expression = predicatePosition + 2;
  const NodeRefListBase::size_type length = list.getLength();
  if (op(expression) == OpCodes::opNumberLiteral) {
    const double wanted = m_expression.getNumberLiteral(op(expression + 2));
    if (wanted > 0 && wanted == std::floor(wanted) && wanted <= static_cast<double>(length)) {
      if (length >= 2) {
        KestroNode *const kept = list.item(static_cast<NodeRefListBase::size_type>(wanted) - 1);
        list.clear();
        list.addNode(kept);
        list.setDocumentOrder();
      }
    } else {
      list.clear();
    }
    return;
  }
  const MutableNodeRefList::eOrder order = list.getOrder();
  const eStaticType type = staticType(expression);
  for (NodeRefListBase::size_type i = 0; i < length; ++i) {
    KestroNode *const candidate = list.item(i);
    bool keep = false;
    if (type == eNumber) {
      keep = number(expression, candidate) == static_cast<double>(i + 1);
    } else if (type != eAny) {
      keep = boolean(expression, candidate);
    } else {
      const XObjectPtr result = value(expression, candidate);
      keep = result->getType() == XObject::eTypeNumber
                 ? result->num(m_context) == static_cast<double>(i + 1)
                 : result->boolean(m_context);
    }
    if (!keep) {
      list.setNode(i, nullptr);
    }
  }
  list.clearNulls();
  if (list.getLength() != 0) {
    switch (order) {
    case MutableNodeRefList::eDocumentOrder:
      list.setDocumentOrder();
      break;
    case MutableNodeRefList::eReverseDocumentOrder:
      list.setReverseDocumentOrder();
      break;
    default:
      list.setUnknownOrder();
      break;
    }
  }
}

void XPathEvaluation::unionOf(int position, KestroNode *node, MutableNodeRefList &result) {
  result.clear();
  CachedList partGuard(m_context);
  MutableNodeRefList &part = partGuard.get();
  for (int alternative = position + 2; op(alternative) != OpCodes::opEnd;
       alternative = next(alternative)) {
    part.clear();
    const XObjectPtr found = nodes(alternative, node, part);
    if (!found.null()) {
      result.addNodesInDocOrder(found->nodeset(), m_context);
    } else if (result.getLength() == 0) {
      result.swap(part);
    } else {
      result.addNodesInDocOrder(part, m_context);
    }
    result.setDocumentOrder();
  }
  result.setDocumentOrder();
}

// --- axes -------------------------------------------------------------------------------------

bool XPathEvaluation::isAxis(int code) {
  return (code >= OpCodes::opAxisAncestor && code <= OpCodes::opAxisRoot) ||
         (code >= OpCodes::opMatchAttribute && code <= OpCodes::opMatchAnyAncestorFromRoot);
}

bool XPathEvaluation::isReverseAxis(int code) {
  return code == OpCodes::opAxisAncestor || code == OpCodes::opAxisAncestorOrSelf ||
         code == OpCodes::opAxisPreceding || code == OpCodes::opAxisPrecedingSibling;
}

int XPathEvaluation::collect(int position, KestroNode *node, MutableNodeRefList &list,
                             NodeRefListBase::size_type limit) {
  const int code = op(position);
  if (!isAxis(code)) {
    // The primary of a filter expression: its node-set, in document order, is what
    // the predicates and the following steps work on. Anything that is not a
    // node-set is refused there.
    CachedList scratch(m_context);
    const XObjectPtr found = nodes(position, node, scratch.get());
    if (found.null()) {
      list.swap(scratch.get());
    } else {
      list.addNodesInDocOrder(found->nodeset(), m_context);
    }
    list.setDocumentOrder();
    return next(position);
  }
  const int afterTest = position + op(position + 2);
  // No context node (an evaluation started nowhere): every axis is empty.
  if (node != nullptr && limit != 0) {
    const NodeTester test(*this, position);
    // A positional first predicate has all it can keep after `limit` candidates.
    auto add = [&](KestroNode *candidate) {
      if (test.accepts(*candidate)) {
        list.addNode(candidate);
      }
      return list.getLength() >= limit;
    };
    const bool backwards = code == OpCodes::opAxisPrecedingSibling;
    if ((code == OpCodes::opAxisChild || code == OpCodes::opAxisFollowingSibling || backwards) &&
        !isAttribute(*node)) {
      // The commonest axes, walked here so that the test is inlined in the loop.
      KestroNode *walk = code == OpCodes::opAxisChild ? node->getFirstChild()
                         : backwards                  ? node->getPreviousSibling()
                                                      : node->getNextSibling();
      for (; walk != nullptr; walk = backwards ? walk->getPreviousSibling() : walk->getNextSibling()) {
        if (test.accepts(*walk)) {
          list.addNode(walk);
          if (list.getLength() >= limit) {
            break;
          }
        }
      }
    } else {
      walkAxis(code, *node, add);
    }
  }
  if (isReverseAxis(code)) {
    list.setReverseDocumentOrder();
  } else {
    list.setDocumentOrder();
  }
  return afterTest;
}

template <class Visit> bool XPathEvaluation::walkAxis(int code, KestroNode &node, Visit &visit) {
  switch (code) {
  case OpCodes::opAxisRoot:
    return visit(rootOf(node));
  case OpCodes::opAxisParent: {
    KestroNode *const parent = parentOf(node);
    return parent != nullptr && visit(parent);
  }
  case OpCodes::opAxisSelf:
    return visit(&node);
  case OpCodes::opAxisAncestorOrSelf:
    return visit(&node) || walkAncestors(node, visit);
  case OpCodes::opAxisAncestor:
    return walkAncestors(node, visit);
  case OpCodes::opAxisAttribute:
  case OpCodes::opMatchAttribute:
    return walkAttributes(node, visit);
  case OpCodes::opAxisChild:
  case OpCodes::opMatchAnyAncestor:
  case OpCodes::opMatchImmediateAncestor:
  case OpCodes::opMatchAnyAncestorFromRoot:
    return walkChildren(node, visit);
  case OpCodes::opAxisDescendantOrSelf:
    return visit(&node) || walkDescendants(node, visit);
  case OpCodes::opAxisDescendant:
    return walkDescendants(node, visit);
  case OpCodes::opAxisFollowing:
    return walkOnwards(followingStart(node), visit);
  case OpCodes::opAxisFollowingSibling:
    return walkFollowingSiblings(node, visit);
  case OpCodes::opAxisPreceding:
    return walkPreceding(node, visit);
  case OpCodes::opAxisPrecedingSibling:
    return walkPrecedingSiblings(node, visit);
  case OpCodes::opAxisNamespace:
    return walkNamespaces(node, visit);
  default:
    error(KestroMessages::UnknownAxis_1Param, &node, code);
  }
}

template <class Visit> bool XPathEvaluation::walkNamespaces(KestroNode &node, Visit &visit) {
  if (node.getNodeType() != KestroNode::ELEMENT_NODE) {
    return false;
  }
  const KestroElement &element = static_cast<const KestroElement &>(node);
  if (const KestroDocument *document = node.getOwnerDocument()) {
    KestroNode *const *namespaces = nullptr;
    std::size_t count = 0;
    if (document->getNamespaceNodes(element, namespaces, count)) {
      for (std::size_t i = 0; i < count; ++i) {
        if (visit(namespaces[i])) {
          return true;
        }
      }
      return false;
    }
  }
  // A document without namespace nodes of its own: the declarations in scope stand
  // for them, the nearest declaration of each prefix.
  KestroVector<KestroNode *> declarations(m_context.getMemoryManager());
  collectDeclarationsInScope(element, declarations);
  for (std::size_t i = declarations.size(); i-- > 0;) {
    if (visit(declarations[i])) {
      return true;
    }
  }
  return false;
}

void XPathEvaluation::collectDeclarationsInScope(const KestroElement &element,
                                                 KestroVector<KestroNode *> &declarations) const {
  PrefixSet taken = makePrefixSet(m_context.getMemoryManager());
  bool defaultSeen = false;
  for (const KestroNode *scope = &element;
       scope != nullptr && scope->getNodeType() == KestroNode::ELEMENT_NODE;
       scope = scope->getParentNode()) {
    const KestroNamedNodeMap *attributes = scope->getAttributes();
    if (attributes == nullptr) {
      continue;
    }
    for (KestroNamedNodeMap::size_type i = attributes->getLength(); i-- > 0;) {
      KestroNode *attribute = attributes->item(i);
      if (!isNamespaceDeclaration(*attribute)) {
        continue;
      }
      const KestroDOMString &name = attribute->getNodeName();
      if (name == DOMServices::s_XMLNamespace) {
        // The nearest default declaration decides; xmlns="" undeclares it.
        if (defaultSeen) {
          continue;
        }
        defaultSeen = true;
        if (attribute->getNodeValue().empty()) {
          continue;
        }
      } else if (!taken.insert(std::u16string_view(name.c_str(), name.length())).second) {
        continue;
      }
      declarations.push_back(attribute);
    }
  }
}

// --- inlined functions ------------------------------------------------------------------------

double XPathEvaluation::count(int position, KestroNode *node) {
  CachedList scratch(m_context);
  const XObjectPtr found = nodes(position + 2, node, scratch.get());
  const NodeRefListBase &list = found.null() ? scratch.get() : found->nodeset();
  return static_cast<double>(list.getLength());
}

double XPathEvaluation::sum(int position, KestroNode *node) {
  CachedList scratch(m_context);
  const XObjectPtr found = nodes(position + 2, node, scratch.get());
  const NodeRefListBase &list = found.null() ? scratch.get() : found->nodeset();
  double total = 0;
  const NodeRefListBase::size_type length = list.getLength();
  for (NodeRefListBase::size_type i = 0; i < length && !DoubleSupport::isNaN(total); ++i) {
    total = DoubleSupport::add(total, numberOf(*list.item(i)));
  }
  return total;
}

double XPathEvaluation::stringLength(int position, KestroNode *node) {
  FormatterStringLengthCounter counter;
  if (op(position) == OpCodes::opFuncStringLength0) {
    if (node != nullptr) {
      XObject::string(*node, m_context, counter, &FormatterListener::characters);
    }
  } else {
    characters(position + 2, node, counter, &FormatterListener::characters);
  }
  return static_cast<double>(counter.getCount());
}

const KestroDOMString &XPathEvaluation::nameOf(const KestroNode *node) {
  if (node == nullptr) {
    return DOMServices::s_emptyString;
  }
  switch (node->getNodeType()) {
  case KestroNode::ELEMENT_NODE:
  case KestroNode::PROCESSING_INSTRUCTION_NODE:
    return node->getNodeName();
  case KestroNode::ATTRIBUTE_NODE:
    return DOMServices::getNameOfNode(*node);
  default:
    return DOMServices::s_emptyString;
  }
}

const KestroDOMString &XPathEvaluation::localNameOf(const KestroNode *node) {
  if (node == nullptr) {
    return DOMServices::s_emptyString;
  }
  switch (node->getNodeType()) {
  case KestroNode::ELEMENT_NODE:
  case KestroNode::PROCESSING_INSTRUCTION_NODE:
    return localNameForTest(*node);
  case KestroNode::ATTRIBUTE_NODE: {
    const KestroDOMString &name = localNameForTest(*node);
    return name == DOMServices::s_XMLNamespace ? DOMServices::s_emptyString : name;
  }
  default:
    return DOMServices::s_emptyString;
  }
}

const KestroDOMString &XPathEvaluation::nameFunction(int position, KestroNode *node) {
  const int code = op(position);
  const bool local = code == OpCodes::opFuncLocalName0 || code == OpCodes::opFuncLocalName1;
  if (code == OpCodes::opFuncName0 || code == OpCodes::opFuncLocalName0) {
    return local ? localNameOf(node) : nameOf(node);
  }
  CachedList scratch(m_context);
  XObjectPtr holder;
  // The name belongs to the node, which outlives the borrowed list.
  const KestroNode *first = firstNode(position + 2, node, scratch.get(), holder);
  return local ? localNameOf(first) : nameOf(first);
}

// --- match patterns ---------------------------------------------------------------------------

/// One step of a pattern alternative and how the node it matches stands to the node
/// of the step after it.
struct XPathEvaluation::PatternStep {
  int position;
  bool anyAncestor; // an ancestor of the next step's node, not just its parent
};

XPath::eMatchScore XPathEvaluation::matchScore(KestroNode *node) {
  if (op(0) != OpCodes::opMatchPattern) {
    error(KestroMessages::ExpressionCannotBeMatchPattern, node);
  }
  // Each alternative counts on its own, as if it were a template of its own.
  XPath::eMatchScore best = XPath::eMatchScoreNone;
  for (int alternative = 2; op(alternative) == OpCodes::opLocationPathPattern;
       alternative = next(alternative)) {
    const XPath::eMatchScore score = alternativeScore(alternative, node);
    if (score > best) {
      best = score;
      if (best == XPath::eMatchScoreOther) {
        break;
      }
    }
  }
  return best;
}

XPath::eMatchScore XPathEvaluation::alternativeMatchScore(KestroNode *node, int alternative) {
  if (op(0) != OpCodes::opMatchPattern) {
    error(KestroMessages::ExpressionCannotBeMatchPattern, node);
  }
  int position = 2;
  for (int i = 0; i < alternative && op(position) == OpCodes::opLocationPathPattern; ++i) {
    position = next(position);
  }
  return op(position) == OpCodes::opLocationPathPattern ? alternativeScore(position, node)
                                                        : XPath::eMatchScoreNone;
}

XPath::eMatchScore XPathEvaluation::alternativeScore(int position, KestroNode *node) {
  if (node == nullptr) {
    return XPath::eMatchScoreNone;
  }
  // Patterns are matched for every node a template might apply to: their steps
  // are gathered on the stack, and only an unusually long pattern allocates.
  constexpr int s_localSteps = 16;
  PatternStep local[s_localSteps];
  std::vector<PatternStep> spill;
  PatternStep *steps = local;
  int count = 0;
  for (int stepPosition = position + 2; op(stepPosition) != OpCodes::opEnd;
       stepPosition = next(stepPosition)) {
    const int code = op(stepPosition);
    if (code == OpCodes::opMatchAnyAncestorAfterIdKey) {
      if (count != 0) {
        steps[count - 1].anyAncestor = true;
      }
      continue;
    }
    if (count == s_localSteps && steps == local) {
      spill.assign(local, local + count);
    }
    const PatternStep patternStep{stepPosition, code == OpCodes::opMatchAnyAncestor ||
                                                    code == OpCodes::opMatchAnyAncestorFromRoot};
    if (count < s_localSteps) {
      local[count] = patternStep;
    } else {
      spill.push_back(patternStep);
      steps = spill.data();
    }
    ++count;
  }
  if (count == 0) {
    return XPath::eMatchScoreNone;
  }
  if (count > 1) {
    bool matched = false;
    return matchFrom(steps, count - 1, node, matched) ? XPath::eMatchScoreOther
                                                      : XPath::eMatchScoreNone;
  }
  return stepScore(steps[0], node);
}

bool XPathEvaluation::matchFrom(const PatternStep *steps, int index, KestroNode *node,
                                bool &stepMatched) {
  stepMatched = stepScore(steps[index], node) != XPath::eMatchScoreNone;
  if (!stepMatched) {
    return false;
  }
  if (index == 0) {
    return true;
  }
  const PatternStep &previous = steps[index - 1];
  if (!previous.anyAncestor) {
    KestroNode *parent = DOMServices::getParentOfNode(*node);
    bool ignored = false;
    return parent != nullptr && matchFrom(steps, index - 1, parent, ignored);
  }
  // When the steps further left are themselves found among any ancestors, the
  // nearest ancestor that matches the previous step is as good as any farther
  // one, so one is enough; otherwise (x/a//b) farther ones must be tried too.
  const bool nearestSuffices = index - 1 == 0 || steps[index - 2].anyAncestor;
  for (KestroNode *up = DOMServices::getParentOfNode(*node); up != nullptr;
       up = DOMServices::getParentOfNode(*up)) {
    bool matchedHere = false;
    if (matchFrom(steps, index - 1, up, matchedHere)) {
      return true;
    }
    if (matchedHere && nearestSuffices) {
      return false;
    }
  }
  return false;
}

XPath::eMatchScore XPathEvaluation::stepScore(const PatternStep &patternStep, KestroNode *node) {
  const int position = patternStep.position;
  const int code = op(position);
  switch (code) {
  case OpCodes::opFunction: {
    // id() or key(): the node must be one of the call's nodes.
    const XObjectPtr found = value(position, node);
    const NodeRefListBase &set = found->nodeset();
    return set.indexOf(node) != NodeRefListBase::npos ? XPath::eMatchScoreOther
                                                      : XPath::eMatchScoreNone;
  }
  case OpCodes::opAxisRoot:
    return isRoot(*node) ? XPath::eMatchScoreOther : XPath::eMatchScoreNone;
  case OpCodes::opMatchAnyAncestorFromRoot:
    return XPath::eMatchScoreNodeTest;
  case OpCodes::opMatchAttribute:
  case OpCodes::opMatchAnyAncestor:
  case OpCodes::opMatchImmediateAncestor: {
    const NodeTester test(*this, position);
    if (code != OpCodes::opMatchAttribute) {
      // A child-axis step never matches an attribute, and node() there never
      // matches the root of a tree, which is nobody's child.
      if (isAttribute(*node) || (test.isNodeTypeNode() && isRoot(*node))) {
        return XPath::eMatchScoreNone;
      }
    }
    const XPath::eMatchScore score = test(*node);
    if (score == XPath::eMatchScoreNone) {
      return score;
    }
    const int predicates = position + op(position + 2);
    if (op(predicates) != OpCodes::opPredicate &&
        op(predicates) != OpCodes::opPredicatePositional) {
      return score;
    }
    // A step with predicates is as specific as a path: default priority 0.5.
    return stepPredicatesAccept(position, predicates, node) ? XPath::eMatchScoreOther
                                                            : XPath::eMatchScoreNone;
  }
  default:
    error(KestroMessages::InvalidMatchOpCode_1Param, node, code);
  }
}

bool XPathEvaluation::stepPredicatesAccept(int stepPosition, int predicatePosition,
                                           KestroNode *node) {
  const int stepCode = op(stepPosition);
  const int first = predicatePosition;
  if ((stepCode == OpCodes::opMatchImmediateAncestor || stepCode == OpCodes::opMatchAnyAncestor) &&
      op(stepPosition + 3) == OpCodes::opNodeName && op(first + 2) == OpCodes::opNumberLiteral &&
      op(next(first)) != OpCodes::opPredicate &&
      op(next(first)) != OpCodes::opPredicatePositional) {
    // name[n] alone: the n-th such child of its parent. Counting the like siblings
    // before the node stops after n of them, where gathering the parent's children
    // would cost as much as the parent has.
    return isNthLikeChild(stepPosition, m_expression.getNumberLiteral(op(first + 4)), node);
  }
  for (int predicate = predicatePosition;
       op(predicate) == OpCodes::opPredicate || op(predicate) == OpCodes::opPredicatePositional;
       predicate = next(predicate)) {
    if (op(predicate) == OpCodes::opPredicatePositional) {
      // Positions are among the step's own candidates, all predicates applied.
      return isFoundInStep(stepPosition, node);
    }
    const int expression = predicate + 2;
    const eStaticType type = staticType(expression);
    if (type == eNumber) {
      return isFoundInStep(stepPosition, node);
    }
    if (type == eAny) {
      const XObjectPtr result = value(expression, node);
      if (result->getType() == XObject::eTypeNumber) {
        return isFoundInStep(stepPosition, node);
      }
      if (!result->boolean(m_context)) {
        return false;
      }
    } else if (!boolean(expression, node)) {
      return false;
    }
  }
  return true;
}

bool XPathEvaluation::isNthLikeChild(int stepPosition, double wanted, KestroNode *node) {
  if (!(wanted >= 1) || wanted != std::floor(wanted) ||
      DOMServices::getParentOfNode(*node) == nullptr) {
    return false;
  }
  const NodeTester test(*this, stepPosition);
  double before = 0;
  for (const KestroNode *sibling = node->getPreviousSibling(); sibling != nullptr;
       sibling = sibling->getPreviousSibling()) {
    if (test.accepts(*sibling) && ++before >= wanted) {
      return false;
    }
  }
  return before == wanted - 1;
}

bool XPathEvaluation::isFoundInStep(int stepPosition, KestroNode *node) {
  KestroNode *parent = DOMServices::getParentOfNode(*node);
  if (parent == nullptr) {
    return false;
  }
  CachedList found(m_context);
  step(stepPosition, parent, found.get());
  return found.get().indexOf(node) != NodeRefListBase::npos;
}

XPath::eQuickMatch XPathEvaluation::quickMatchOf(const XPath &path, int alternative) {
  const XPathExpression &expression = path.getExpression();
  auto op = [&expression](int position) { return expression.getOpCodeMapValue(position); };
  auto next = [&expression](int position) { return expression.getNextOpCodePosition(position); };
  if (op(0) != OpCodes::opMatchPattern) {
    return XPath::eQuickNone;
  }
  int position = 2;
  for (int i = 0; i < alternative && op(position) == OpCodes::opLocationPathPattern; ++i) {
    position = next(position);
  }
  if (op(position) != OpCodes::opLocationPathPattern) {
    return XPath::eQuickNone;
  }
  // Exactly one step, on the child axis, with a node test and no predicates: what
  // stepScore does for it comes down to the test on the node's kind.
  const int step = position + 2;
  const int code = op(step);
  if ((code != OpCodes::opMatchImmediateAncestor && code != OpCodes::opMatchAnyAncestor) ||
      op(next(step)) != OpCodes::opEnd || op(step + 1) != op(step + 2) ||
      expression.getOpCodeArgumentLength(step) <= 0) {
    return XPath::eQuickNone;
  }
  switch (op(step + 3)) {
  case OpCodes::opNodeTypeText:
    return XPath::eQuickText;
  case OpCodes::opNodeTypeComment:
    return XPath::eQuickComment;
  case OpCodes::opNodeName:
    // `*` (no prefix): any element, whatever its namespace.
    return op(step + 4) < 0 && op(step + 5) < 0
               ? XPath::eQuickAnyElement
               : XPath::eQuickNone;
  default:
    return XPath::eQuickNone;
  }
}

void XPathEvaluation::targetDataOf(const XPath &path, XPath::TargetDataVectorType &targetData) {
  const XPathExpression &expression = path.getExpression();
  auto op = [&expression](int position) { return expression.getOpCodeMapValue(position); };
  auto next = [&expression](int position) { return expression.getNextOpCodePosition(position); };
  targetData.reserve(targetData.size() + 5);
  if (op(0) != OpCodes::opMatchPattern) {
    return;
  }
  for (int alternative = 2; op(alternative) == OpCodes::opLocationPathPattern;
       alternative = next(alternative)) {
    int steps = 0;
    int lastStep = -1;
    for (int stepPosition = alternative + 2; op(stepPosition) != OpCodes::opEnd;
         stepPosition = next(stepPosition)) {
      ++steps;
      lastStep = stepPosition;
    }
    const KestroDOMChar *name = nullptr;
    XPath::eMatchScore score = XPath::eMatchScoreNone;
    XPath::eTargetType type = XPath::targetOther;
    bool hasPredicates = false;
    if (lastStep >= 0) {
      const int code = op(lastStep);
      switch (code) {
      case OpCodes::opFunction:
        name = XPath::PSEUDONAME_ANY;
        score = XPath::eMatchScoreOther;
        type = XPath::targetAny;
        break;
      case OpCodes::opAxisRoot:
        name = XPath::PSEUDONAME_ROOT;
        score = XPath::eMatchScoreOther;
        break;
      case OpCodes::opMatchAttribute:
      case OpCodes::opMatchAnyAncestor:
      case OpCodes::opMatchImmediateAncestor: {
        const XPath::eTargetType named =
            code == OpCodes::opMatchAttribute ? XPath::targetAttribute : XPath::targetElement;
        hasPredicates = op(lastStep + 1) > op(lastStep + 2);
        switch (op(lastStep + 3)) {
        case OpCodes::opNodeTypeComment:
          name = XPath::PSEUDONAME_COMMENT;
          score = XPath::eMatchScoreNodeTest;
          break;
        case OpCodes::opNodeTypeText:
          name = XPath::PSEUDONAME_TEXT;
          score = XPath::eMatchScoreNodeTest;
          break;
        case OpCodes::opNodeTypePI:
          name = XPath::PSEUDONAME_PI;
          score = expression.getOpCodeArgumentLength(lastStep) == 2 ? XPath::eMatchScoreQName
                                                                    : XPath::eMatchScoreNodeTest;
          break;
        case OpCodes::opNodeTypeNode:
          // node() on the attribute axis matches every attribute, so such a
          // template has to be filed with the attribute templates.
          name = XPath::PSEUDONAME_NODE;
          score = XPath::eMatchScoreNodeTest;
          if (code == OpCodes::opMatchAttribute) {
            type = XPath::targetAttribute;
          }
          break;
        case OpCodes::opNodeTypeRoot:
          name = XPath::PSEUDONAME_ROOT;
          score = XPath::eMatchScoreNodeTest;
          break;
        case OpCodes::opNodeTypeAnyElement:
          name = XPath::PSEUDONAME_ANY;
          score = XPath::eMatchScoreNodeTest;
          type = XPath::targetElement;
          break;
        case OpCodes::opNodeName: {
          const int space = op(lastStep + 4);
          const int local = op(lastStep + 5);
          type = named;
          if (local >= 0) {
            name = expression.getToken(local)->str().c_str();
            score = XPath::eMatchScoreQName;
          } else {
            name = XPath::PSEUDONAME_ANY;
            score = space >= 0 ? XPath::eMatchScoreNSWild : XPath::eMatchScoreNodeTest;
          }
          break;
        }
        default:
          break;
        }
        break;
      }
      default:
        break;
      }
    }
    if (name != nullptr && (steps > 1 || hasPredicates)) {
      score = XPath::eMatchScoreOther;
    }
    targetData.push_back(XPath::TargetData(name, score, type));
  }
}

} // namespace kestro
