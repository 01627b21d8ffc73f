/*
 * Compiles XPath expressions and match patterns into op maps in two passes. tokenize cuts the text
 * into a token queue and checks its namespace prefixes; recursive-descent methods then read that
 * queue and append op codes to m_built. The parse methods share one current token and leave it on
 * the first token they did not use. Since operators stand in front of their operands in the map, a
 * method notes its start position before parsing and inserts there later. The caller's XPath
 * receives a copy once the whole text has parsed, so a syntax error leaves it unchanged.
 */
#include "kestro/xpath/XPathProcessorImpl.hpp"

#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/foundation/DoubleSupport.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/foundation/KestroUnicode.hpp"
#include "kestro/foundation/KestroXMLChar.hpp"
#include "kestro/xpath/KestroQName.hpp"
#include "kestro/xpath/PrefixResolver.hpp"
#include "kestro/xpath/XPath.hpp"
#include "kestro/xpath/XPathConstructionContext.hpp"
#include "kestro/xpath/XPathFunctionTable.hpp"
#include "kestro/xpath/XPathParserException.hpp"

#include <new>

namespace kestro {

namespace {

using size_type = KestroDOMString::size_type;
using XE = XPathExpression;

constexpr size_type lengthOf(const KestroDOMChar *text) {
  size_type length = 0;
  while (text[length] != 0) {
    ++length;
  }
  return length;
}

// Records the keyword's length at compile time, so searchTable can compare lengths before it looks
// at a character.
#define KESTRO_KEYWORD(text, opCode)                                                               \
  { text, lengthOf(text), opCode }

// These characters end the token before them and form a token of one character themselves, so
// `<=`, `!=` and `//` reach the parser as two tokens. Hyphen, colon, quotes and full stop are not
// listed because their meaning depends on what surrounds them.
bool isDelimiter(KestroDOMChar c) {
  switch (c) {
  case u'!':
  case u'$':
  case u'(':
  case u')':
  case u'*':
  case u'+':
  case u',':
  case u'/':
  case u'<':
  case u'=':
  case u'>':
  case u'@':
  case u'[':
  case u'\\':
  case u']':
  case u'^':
  case u'|':
    return true;
  default:
    return false;
  }
}

bool isTokenWhitespace(KestroDOMChar c) {
  return c == KestroUnicode::charHTab || c == KestroUnicode::charLF || c == KestroUnicode::charCR ||
         c == KestroUnicode::charSpace;
}

bool isDigit(KestroDOMChar c) { return KestroXMLChar::isDigit(c); }

bool isQuote(KestroDOMChar c) {
  return c == KestroUnicode::charQuoteMark || c == KestroUnicode::charApostrophe;
}

// Text of the error raised when expressions nest deeper than the parser follows.
constexpr KestroDOMChar s_tooDeepText[] = u"The expression is nested too deeply.";

} // namespace

// --- keyword tables -------------------------------------------------------------------
// Each is ordered by keyword length and then by code unit, the order searchTable needs.

const XPathProcessorImpl::TableEntry XPathProcessorImpl::s_functionTable[] = {
    KESTRO_KEYWORD(u"not", XE::opFuncNot),
    KESTRO_KEYWORD(u"sum", XE::opFuncSum),
    KESTRO_KEYWORD(u"last", XE::opFuncLast),
    KESTRO_KEYWORD(u"name", XE::opFuncName0),
    KESTRO_KEYWORD(u"node", XE::opNodeTypeNode),
    KESTRO_KEYWORD(u"text", XE::opNodeTypeText),
    KESTRO_KEYWORD(u"true", XE::opFuncTrue),
    KESTRO_KEYWORD(u"count", XE::opFuncCount),
    KESTRO_KEYWORD(u"false", XE::opFuncFalse),
    KESTRO_KEYWORD(u"floor", XE::opFuncFloor),
    KESTRO_KEYWORD(u"round", XE::opFuncRound),
    KESTRO_KEYWORD(u"number", XE::opFuncNumber0),
    KESTRO_KEYWORD(u"boolean", XE::opFuncBoolean),
    KESTRO_KEYWORD(u"ceiling", XE::opFuncCeiling),
    KESTRO_KEYWORD(u"comment", XE::opNodeTypeComment),
    KESTRO_KEYWORD(u"position", XE::opFuncPosition),
    KESTRO_KEYWORD(u"local-name", XE::opFuncLocalName0),
    KESTRO_KEYWORD(u"string-length", XE::opFuncStringLength0),
    KESTRO_KEYWORD(u"processing-instruction", XE::opNodeTypePI),
};
const int XPathProcessorImpl::s_functionTableSize =
    sizeof(s_functionTable) / sizeof(s_functionTable[0]);

const XPathProcessorImpl::TableEntry XPathProcessorImpl::s_nodeTypeTable[] = {
    KESTRO_KEYWORD(u"*", XE::opNodeTypeAnyElement),
    KESTRO_KEYWORD(u"node", XE::opNodeTypeNode),
    KESTRO_KEYWORD(u"text", XE::opNodeTypeText),
    KESTRO_KEYWORD(u"comment", XE::opNodeTypeComment),
    KESTRO_KEYWORD(u"processing-instruction", XE::opNodeTypePI),
};
const int XPathProcessorImpl::s_nodeTypeTableSize =
    sizeof(s_nodeTypeTable) / sizeof(s_nodeTypeTable[0]);

const XPathProcessorImpl::TableEntry XPathProcessorImpl::s_axisTable[] = {
    KESTRO_KEYWORD(u"self", XE::opAxisSelf),
    KESTRO_KEYWORD(u"child", XE::opAxisChild),
    KESTRO_KEYWORD(u"parent", XE::opAxisParent),
    KESTRO_KEYWORD(u"ancestor", XE::opAxisAncestor),
    KESTRO_KEYWORD(u"attribute", XE::opAxisAttribute),
    KESTRO_KEYWORD(u"following", XE::opAxisFollowing),
    KESTRO_KEYWORD(u"namespace", XE::opAxisNamespace),
    KESTRO_KEYWORD(u"preceding", XE::opAxisPreceding),
    KESTRO_KEYWORD(u"descendant", XE::opAxisDescendant),
    KESTRO_KEYWORD(u"ancestor-or-self", XE::opAxisAncestorOrSelf),
    KESTRO_KEYWORD(u"following-sibling", XE::opAxisFollowingSibling),
    KESTRO_KEYWORD(u"preceding-sibling", XE::opAxisPrecedingSibling),
    KESTRO_KEYWORD(u"descendant-or-self", XE::opAxisDescendantOrSelf),
};
const int XPathProcessorImpl::s_axisTableSize = sizeof(s_axisTable) / sizeof(s_axisTable[0]);

// What searchTable returns for an unknown keyword; callers recognise it by the op code -1.
const XPathProcessorImpl::TableEntry XPathProcessorImpl::s_dummyEntry = {u"", 0, -1};

#undef KESTRO_KEYWORD

// Binary search by length first, then by code unit; a table in another order would hide entries.
// In s_nodeTypeTable, `node` meets `text` at index 2 and goes left, meets the shorter `*` at index
// 0 and goes right, and matches at index 1.
const XPathProcessorImpl::TableEntry &
XPathProcessorImpl::searchTable(const TableEntry *table, int size, const KestroDOMString &keyword) {
  const size_type length = keyword.length();
  int low = 0;
  int high = size - 1;
  while (low <= high) {
    const int middle = low + (high - low) / 2;
    const TableEntry &entry = table[middle];
    int order = 0;
    if (length != entry.m_size) {
      order = length < entry.m_size ? -1 : 1;
    } else {
      for (size_type i = 0; i < length && order == 0; ++i) {
        if (keyword[i] != entry.m_keyword[i]) {
          order = keyword[i] < entry.m_keyword[i] ? -1 : 1;
        }
      }
    }
    if (order == 0) {
      return entry;
    }
    if (order < 0) {
      high = middle - 1;
    } else {
      low = middle + 1;
    }
  }
  return s_dummyEntry;
}

// --- guards ------------------------------------------------------------------------------

// Counts one level of expression nesting for as long as it lives.
class XPathProcessorImpl::NestingGuard {
public:
  // When the limit is passed the constructor throws, so the destructor does not run and the depth
  // stays raised; endParse sets it back to 0.
  explicit NestingGuard(XPathProcessorImpl &processor) : m_processor(processor) {
    if (++m_processor.m_nestingDepth > s_maxNestingDepth) {
      m_processor.errorTooDeep();
    }
  }
  ~NestingGuard() { --m_processor.m_nestingDepth; }
  NestingGuard(const NestingGuard &) = delete;
  NestingGuard &operator=(const NestingGuard &) = delete;

private:
  XPathProcessorImpl &m_processor;
};

// Clears the per-parse state however the parse ends, so that a processor that saw a
// syntax error holds no pointers into the caller's objects.
class XPathProcessorImpl::ParseStateGuard {
public:
  explicit ParseStateGuard(XPathProcessorImpl &processor) : m_processor(processor) {}
  ~ParseStateGuard() { m_processor.endParse(); }
  ParseStateGuard(const ParseStateGuard &) = delete;
  ParseStateGuard &operator=(const ParseStateGuard &) = delete;

private:
  XPathProcessorImpl &m_processor;
};

// --- life cycle --------------------------------------------------------------------------

XPathProcessorImpl::XPathProcessorImpl(MemoryManager &manager)
    : m_token(&KestroQName::s_emptyString), m_tokenChar(0), m_xpath(nullptr),
      m_expression(nullptr), m_built(manager),
      m_constructionContext(nullptr), m_prefixResolver(nullptr), m_locator(nullptr),
      m_requireLiterals(false), m_isMatchPattern(false), m_allowVariableReferences(true),
      m_allowKeyFunction(true), m_nestingDepth(0), m_afterVariableMark(false),
      m_namespaces(manager), m_positionPredicateStack(manager) {}

XPathProcessorImpl::~XPathProcessorImpl() = default;

XPathProcessorImpl *XPathProcessorImpl::create(MemoryManager &manager) {
  void *storage = manager.allocate(sizeof(XPathProcessorImpl));
  try {
    return new (storage) XPathProcessorImpl(manager);
  } catch (...) {
    manager.deallocate(storage);
    throw;
  }
}

void XPathProcessorImpl::destroy(XPathProcessorImpl *processor) {
  if (processor == nullptr) {
    return;
  }
  MemoryManager &manager = processor->getMemoryManager();
  processor->~XPathProcessorImpl();
  manager.deallocate(processor);
}

// Stores plain pointers to the caller's objects, which must therefore outlive the parse.
// m_expression is non-null just between here and endParse, and reportAndThrow uses that to tell
// whether there is source text to quote.
void XPathProcessorImpl::beginParse(XPath &path, XPathConstructionContext &constructionContext,
                                    const PrefixResolver &resolver, const Locator *locator,
                                    bool allowVariableReferences, bool allowKeyFunction,
                                    bool isMatchPattern) {
  m_xpath = &path;
  m_expression = &m_built;
  m_constructionContext = &constructionContext;
  m_prefixResolver = &resolver;
  m_locator = locator;
  m_allowVariableReferences = allowVariableReferences;
  m_allowKeyFunction = allowKeyFunction;
  m_isMatchPattern = isMatchPattern;
  m_requireLiterals = false;
  m_nestingDepth = 0;
  m_afterVariableMark = false;
  m_namespaces.clear();
  m_positionPredicateStack.clear();
  m_token = &KestroQName::s_emptyString;
  m_tokenChar = 0;
  m_built.clear();
}

void XPathProcessorImpl::endParse() noexcept {
  m_xpath = nullptr;
  m_expression = nullptr;
  m_constructionContext = nullptr;
  m_prefixResolver = nullptr;
  m_locator = nullptr;
  m_requireLiterals = false;
  m_nestingDepth = 0;
  m_positionPredicateStack.clear();
  m_namespaces.clear();
}

void XPathProcessorImpl::initXPath(XPath &path, XPathConstructionContext &constructionContext,
                                   const KestroDOMString &expression,
                                   const PrefixResolver &resolver, const Locator *locator,
                                   bool allowVariableReferences, bool allowKeyFunction) {
  // Declared before beginParse, so the state is cleared however far the compilation gets.
  ParseStateGuard guard(*this);
  beginParse(path, constructionContext, resolver, locator, allowVariableReferences,
             allowKeyFunction, false);
  tokenize(expression);
  m_expression->appendOpCode(XE::opXPath);
  nextToken();
  Expr();
  // Expr stops at the first token that no rule can continue with. In `1 2` it returns after the 1,
  // and the 2 left over is the error.
  if (hasToken()) {
    error(KestroMessages::ExtraIllegalToken);
  }
  path.getExpression() = m_built;
}

void XPathProcessorImpl::initMatchPattern(XPath &path,
                                          XPathConstructionContext &constructionContext,
                                          const KestroDOMString &pattern,
                                          const PrefixResolver &resolver, const Locator *locator,
                                          bool allowVariableReferences, bool allowKeyFunction) {
  ParseStateGuard guard(*this);
  beginParse(path, constructionContext, resolver, locator, allowVariableReferences,
             allowKeyFunction, true);
  tokenize(pattern);
  m_expression->appendOpCode(XE::opMatchPattern);
  do {
    // Loads the first token on the first pass and skips the `|` on later ones. A pattern ending in
    // `|` therefore enters LocationPathPattern without a token and is refused there.
    nextToken();
    LocationPathPattern();
  } while (tokenIs(u'|'));
  if (hasToken()) {
    error(KestroMessages::ExtraIllegalToken);
  }
  m_expression->appendOpCode(XE::opEnd);
  path.getExpression() = m_built;
}

// --- tokenizing ------------------------------------------------------------------------

void XPathProcessorImpl::tokenize(const KestroDOMString &patternText) {
  // One pass over the text, with names collected between `start` and the character that ends them.
  // With prefix p bound, `p:a/@b` queues p, :, a, /, @ and b. Prefixes are looked up here, so an
  // undeclared one fails before parsing begins.
  const KestroDOMString &pattern = m_constructionContext->getPooledString(patternText);
  m_expression->setCurrentPattern(pattern);

  constexpr size_type none = KestroDOMString::npos;
  const size_type length = pattern.length();
  // `start` is the index of the name being collected and `separator` that of its first single
  // colon; `none` means there is no such thing yet.
  size_type start = none;
  size_type separator = none;

  // Queues the pending name, if there is one, and resets both marks. A name with a colon goes to
  // mapNSTokens, which splits it.
  auto endToken = [&](size_type end) {
    if (start != none) {
      if (separator != none) {
        mapNSTokens(pattern, start, separator, end);
      } else {
        addToTokenQueue(pattern, start, end);
      }
    }
    start = none;
    separator = none;
  };

  for (size_type i = 0; i < length; ++i) {
    const KestroDOMChar c = pattern[i];
    if (isTokenWhitespace(c)) {
      endToken(i);
    } else if (isDelimiter(c)) {
      endToken(i);
      addToTokenQueue(pattern, i, i + 1);
    } else if (isQuote(c)) {
      endToken(i);
      // The literal is queued as one token with its quotes, so spaces, operators and the other
      // kind of quote inside it mean nothing to the parser, and Literal can still tell it from a
      // name.
      size_type close = i + 1;
      while (close < length && pattern[close] != c) {
        ++close;
      }
      if (close >= length) {
        error(KestroMessages::UnterminatedStringLiteral);
      }
      addToTokenQueue(pattern, i, close + 1);
      i = close;
    } else if (c == KestroUnicode::charHyphenMinus) {
      // Inside a name the hyphen belongs to the name: `a-b` is one token, `a - b` is three. After
      // a number no name is pending, so `2-1` is three tokens as well.
      if (start == none) {
        addToTokenQueue(pattern, i, i + 1);
      }
    } else if (c == KestroUnicode::charColon) {
      if (i + 1 < length && pattern[i + 1] == KestroUnicode::charColon) {
        // An axis separator: whatever precedes it is an axis name, never a prefix.
        if (start != none) {
          addToTokenQueue(pattern, start, i);
        }
        start = none;
        separator = none;
        addToTokenQueue(pattern, i, i + 2);
        ++i;
      } else {
        // A colon also starts a name when nothing is pending, so `:a` reaches mapNSTokens with an
        // empty prefix. In `a:b:c` the first colon is the separator and `b:c` the local part, and
        // both parts must pass the NCName test there.
        if (start == none) {
          start = i;
        }
        if (separator == none) {
          separator = i;
        }
      }
    } else if (start == none && isDigit(c)) {
      // A number takes digits and at most one full stop. It is cut here even without a space, so
      // `3div 2` gives 3, div and 2. A leading full stop does not come this way: `.5` is collected
      // like a name and recognised by PrimaryExpr.
      size_type end = i + 1;
      bool seenPoint = false;
      while (end < length) {
        const KestroDOMChar d = pattern[end];
        if (isDigit(d)) {
          ++end;
        } else if (d == KestroUnicode::charFullStop && !seenPoint) {
          seenPoint = true;
          ++end;
        } else {
          break;
        }
      }
      addToTokenQueue(pattern, i, end);
      i = end - 1;
    } else if (start == none) {
      start = i;
    }
  }
  endToken(length);

  if (m_expression->tokenQueueSize() == 0) {
    error(KestroMessages::EmptyExpression);
  }
  m_expression->resetTokenPosition();
}

void XPathProcessorImpl::addToTokenQueue(const KestroDOMString &pattern, size_type start,
                                         size_type end) {
  pushTokenText(m_constructionContext->getPooledString(pattern.c_str() + start, end - start),
                false);
}

void XPathProcessorImpl::pushTokenText(const KestroDOMString &pooledText, bool isPrefix) {
  // An unprefixed variable name gets an empty namespace token in front of it. It is
  // put in place here rather than inserted while parsing, which would move the rest
  // of the queue once per variable.
  if (m_afterVariableMark && !isPrefix) {
    m_expression->pushToken(KestroQName::s_emptyString);
  }
  // Noted for the next call: `$x` is queued as `$`, an empty token and x, while `$p:x` gets no
  // empty token, because p arrives with isPrefix set and clears the mark.
  m_afterVariableMark = pooledText.length() == 1 && pooledText[0] == KestroUnicode::charDollarSign;
  m_expression->pushToken(pooledText);
}

// Splits a prefixed name into prefix, colon and local name. The prefix is queued as written and
// its URI kept in m_namespaces, from where replacePrefixByNamespace takes it when the parser
// reaches the name. The error calls throw, so `uri` is not null once it is dereferenced.
void XPathProcessorImpl::mapNSTokens(const KestroDOMString &pattern, size_type start,
                                     size_type separator, size_type end) {
  MemoryManager &manager = getMemoryManager();
  const KestroDOMString prefix(pattern, manager, start, separator - start);
  if (!KestroQName::isValidNCName(prefix)) {
    error(KestroMessages::NameNotValidNCName_1Param, prefix);
  }
  const KestroDOMString *uri = m_prefixResolver->getNamespaceForPrefix(prefix);
  if (uri == nullptr) {
    error(KestroMessages::PrefixNotDeclared_1Param, prefix);
  }
  if (uri->empty()) {
    error(KestroMessages::PrefixBoundToZeroLengthURI_1Param, prefix);
  }
  const KestroDOMString &pooledPrefix = m_constructionContext->getPooledString(prefix);
  const KestroDOMString &pooledURI = m_constructionContext->getPooledString(*uri);
  // One entry per prefix is enough, since the resolver stays the same for the whole parse. The
  // entry points at the pooled strings because the local `prefix` ends with this call.
  if (findNamespace(pooledPrefix) == nullptr) {
    m_namespaces.push_back(NamespaceEntry{&pooledPrefix, &pooledURI});
  }

  pushTokenText(pooledPrefix, true);
  addToTokenQueue(pattern, separator, separator + 1);
  // For `p:*` the name ends right after the colon, because `*` is a delimiter that tokenize queues
  // itself; there is no local name to check then.
  if (separator + 1 < end) {
    const KestroDOMString local(pattern, manager, separator + 1, end - separator - 1);
    if (!KestroQName::isValidNCName(local)) {
      error(KestroMessages::NotValidNCName_1Param, local);
    }
    addToTokenQueue(pattern, separator + 1, end);
  }
}

const KestroDOMString *XPathProcessorImpl::findNamespace(const KestroDOMString &prefix) const {
  for (const NamespaceEntry &entry : m_namespaces) {
    if (*entry.m_prefix == prefix) {
      return entry.m_uri;
    }
  }
  return nullptr;
}

// --- reading tokens ------------------------------------------------------------------------

void XPathProcessorImpl::nextToken() {
  // Past the last token the current token becomes the empty string, with m_tokenChar 0. The empty
  // namespace token of a variable looks the same, which is why QName asks the queue instead.
  const XE::XToken *token = m_expression->getNextToken();
  if (token == nullptr) {
    m_token = &KestroQName::s_emptyString;
    m_tokenChar = 0;
    return;
  }
  m_token = &token->str();
  m_tokenChar = m_token->empty() ? 0 : (*m_token)[0];
}

// The queue's position is already one past the current token, so offset 0 is the next token and -1
// the current one.
const KestroDOMString &XPathProcessorImpl::getTokenRelative(int offset) const {
  const XE::XToken *token = m_expression->getToken(m_expression->getTokenPosition() + offset);
  return token != nullptr ? token->str() : KestroQName::s_emptyString;
}

bool XPathProcessorImpl::tokenIs(const KestroDOMChar *text) const { return *m_token == text; }

bool XPathProcessorImpl::tokenIs(KestroDOMChar unit) const {
  return token().length() == 1 && m_tokenChar == unit;
}

bool XPathProcessorImpl::lookahead(const KestroDOMChar *text, int n) const {
  return getTokenRelative(n - 1) == text;
}

bool XPathProcessorImpl::lookahead(KestroDOMChar unit, int n) const {
  const KestroDOMString &token = getTokenRelative(n - 1);
  return token.length() == 1 && token[0] == unit;
}

void XPathProcessorImpl::consumeExpected(KestroDOMChar expected) {
  if (!tokenIs(expected)) {
    const KestroDOMString expectedText(1, expected, getMemoryManager());
    error(KestroMessages::ExpectedButFound_2Param, expectedText, token());
  }
  nextToken();
}

// Needs the prefix as the current token. It overwrites the queue entry itself, one back from the
// position, so that what is then pushed on the op map, or referred to by index, is the URI.
void XPathProcessorImpl::replacePrefixByNamespace() {
  const KestroDOMString *uri = findNamespace(token());
  if (uri == nullptr) {
    error(KestroMessages::PrefixNotDeclared_1Param, token());
  }
  m_expression->replaceRelativeToken(1, XE::eRelativeBackward, *uri);
}

bool XPathProcessorImpl::isLiteralToken() const { return isQuote(m_tokenChar); }

bool XPathProcessorImpl::startsName(const KestroDOMString &text) const {
  return !text.empty() &&
         (text[0] == KestroUnicode::charLowLine || KestroXMLChar::isLetter(text[0]));
}

// --- expressions ------------------------------------------------------------------------------

void XPathProcessorImpl::Expr() { OrExpr(); }

void XPathProcessorImpl::OrExpr() {
  // Parentheses, predicates and function arguments all come back through Expr to this method, so
  // one guard here counts each level of nesting and bounds the recursion.
  NestingGuard nesting(*this);
  // `or` nests to the right: a or b or c is or(a, or(b, c)). The operators are
  // inserted in front of their left operands as they are met, and every one of them
  // extends to the end of the whole chain.
  KestroVector<OpCodeMapPositionType> starts(getMemoryManager());
  for (;;) {
    const OpCodeMapPositionType start = m_expression->opCodeMapLength();
    AndExpr();
    // An operator name is looked for just after an operand, so an element may be called `or`: in
    // `or or or` the middle one is the operator.
    if (!tokenIs(u"or")) {
      break;
    }
    nextToken();
    if (!hasToken()) {
      error(KestroMessages::UnexpectedEndOfExpression);
    }
    // This shifts the operand just parsed. Positions noted earlier lie before it and stay right.
    m_expression->insertOpCode(XE::opOr, start);
    starts.push_back(start);
  }
  for (const OpCodeMapPositionType start : starts) {
    m_expression->updateOpCodeLength(XE::opOr, start);
  }
}

// Builds its chain the way OrExpr does: `a and b and c` becomes and(a, and(b, c)). It needs no
// guard of its own, being called from OrExpr.
void XPathProcessorImpl::AndExpr() {
  KestroVector<OpCodeMapPositionType> starts(getMemoryManager());
  for (;;) {
    const OpCodeMapPositionType start = m_expression->opCodeMapLength();
    EqualityExpr();
    if (!tokenIs(u"and")) {
      break;
    }
    nextToken();
    if (!hasToken()) {
      error(KestroMessages::UnexpectedEndOfExpression);
    }
    m_expression->insertOpCode(XE::opAnd, start);
    starts.push_back(start);
  }
  for (const OpCodeMapPositionType start : starts) {
    m_expression->updateOpCodeLength(XE::opAnd, start);
  }
}

// The binary operators of one precedence level associate to the left: in
// 1 - 2 - 3 the outer operator comes first in the op map and its extent covers the
// inner one. The operands are parsed in order and the operators put in front of them
// in one go once the chain is complete, so a long chain costs one shift of the map.
class XPathProcessorImpl::OperatorChain {
public:
  OperatorChain(XPathExpression &expression, OpCodeMapPositionType start)
      : m_expression(expression), m_start(start), m_operators(expression.getMemoryManager()),
        m_operandEnds(expression.getMemoryManager()) {}
  OperatorChain(const OperatorChain &) = delete;
  OperatorChain &operator=(const OperatorChain &) = delete;

  /// Records an operator whose right operand has just been parsed.
  void add(int opCode) {
    m_operators.push_back(opCode);
    m_operandEnds.push_back(m_expression.opCodeMapLength());
  }

  // Takes the operators from last to first, since the last one is the outermost. For `1 - 2 - 3`
  // with operands of 4 slots from position 0, the recorded ends are 8 and 12 and `slots` is 4. The
  // second minus goes to position 0 with length 12 + 4 - 0 = 16 and covers everything; the first
  // goes to position 2 with length 8 + 4 - 2 = 10 and covers 1 and 2.
  void finish() {
    const int count = static_cast<int>(m_operators.size());
    if (count == 0) {
      return;
    }
    const int slots = 2 * count;
    m_expression.insertOpCodeSlots(m_start, slots);
    for (int j = 0; j < count; ++j) {
      const int i = count - 1 - j;
      const OpCodeMapPositionType position = m_start + 2 * j;
      m_expression.setOpCodeMapValue(position, m_operators[i]);
      m_expression.setOpCodeMapValue(position + 1, m_operandEnds[i] + slots - position);
    }
  }

private:
  XPathExpression &m_expression;
  const OpCodeMapPositionType m_start;
  KestroVector<int> m_operators;
  KestroVector<OpCodeMapPositionType> m_operandEnds;
};

void XPathProcessorImpl::EqualityExpr() {
  OperatorChain chain(*m_expression, m_expression->opCodeMapLength());
  RelationalExpr();
  for (;;) {
    int opCode = -1;
    // `!=` is two tokens. A `!` without `=` is not taken here and is left for a caller to refuse.
    if (tokenIs(u'!') && lookahead(u'=', 1)) {
      nextToken();
      opCode = XE::opNotEquals;
    } else if (tokenIs(u'=')) {
      opCode = XE::opEquals;
    } else {
      break;
    }
    nextToken();
    if (!hasToken()) {
      error(KestroMessages::UnexpectedEndOfExpression);
    }
    RelationalExpr();
    chain.add(opCode);
  }
  chain.finish();
}

void XPathProcessorImpl::RelationalExpr() {
  OperatorChain chain(*m_expression, m_expression->opCodeMapLength());
  AdditiveExpr();
  for (;;) {
    int opCode = -1;
    if (tokenIs(u'<')) {
      opCode = XE::opLess;
    } else if (tokenIs(u'>')) {
      opCode = XE::opGreater;
    } else {
      break;
    }
    nextToken();
    // The `=` is a token of its own, so `<` turns into `<=` only after the next token has been
    // seen.
    if (tokenIs(u'=')) {
      opCode = opCode == XE::opLess ? XE::opLessOrEqual : XE::opGreaterOrEqual;
      nextToken();
    }
    if (!hasToken()) {
      error(KestroMessages::UnexpectedEndOfExpression);
    }
    AdditiveExpr();
    chain.add(opCode);
  }
  chain.finish();
}

void XPathProcessorImpl::AdditiveExpr() {
  OperatorChain chain(*m_expression, m_expression->opCodeMapLength());
  MultiplicativeExpr();
  for (;;) {
    int opCode = -1;
    if (tokenIs(u'+')) {
      opCode = XE::opPlus;
    } else if (tokenIs(u'-')) {
      opCode = XE::opMinus;
    } else {
      break;
    }
    nextToken();
    if (!hasToken()) {
      error(KestroMessages::UnexpectedEndOfExpression);
    }
    MultiplicativeExpr();
    chain.add(opCode);
  }
  chain.finish();
}

void XPathProcessorImpl::MultiplicativeExpr() {
  OperatorChain chain(*m_expression, m_expression->opCodeMapLength());
  UnaryExpr();
  for (;;) {
    int opCode = -1;
    // After an operand `*` multiplies; where an operand is due it is a wildcard. `* * *` is thus a
    // product of two node tests.
    if (tokenIs(u'*')) {
      opCode = XE::opMult;
    } else if (tokenIs(u"div")) {
      opCode = XE::opDiv;
    } else if (tokenIs(u"mod")) {
      opCode = XE::opMod;
    } else {
      break;
    }
    nextToken();
    if (!hasToken()) {
      error(KestroMessages::UnexpectedEndOfExpression);
    }
    UnaryExpr();
    chain.add(opCode);
  }
  chain.finish();
}

void XPathProcessorImpl::UnaryExpr() {
  // A run of minus signs is one negation each: "- - 2" is -(-2). They are counted
  // rather than parsed recursively, so a long run costs no stack here, and put in
  // front of the operand in one go once its extent is known. Each one still nests the
  // operand one level deeper for the evaluator, so each counts against the limit.
  const OpCodeMapPositionType start = m_expression->opCodeMapLength();
  int negations = 0;
  while (tokenIs(u'-')) {
    nextToken();
    if (!hasToken()) {
      error(KestroMessages::UnexpectedEndOfExpression);
    }
    if (m_nestingDepth + ++negations > s_maxNestingDepth) {
      errorTooDeep();
    }
  }
  if (negations == 0) {
    UnionExpr();
    return;
  }
  // Nested parts of the operand are measured on top of the signs. An exception skips the
  // subtraction below, which endParse makes up for by resetting the depth.
  m_nestingDepth += negations;
  UnionExpr();
  m_nestingDepth -= negations;
  const int slots = 2 * negations;
  m_expression->insertOpCodeSlots(start, slots);
  // For `- - 2` with an operand of 4 slots at position 0, `slots` is 4 and `end` is 8: one
  // negation goes to 0 with length 8, the other to 2 with length 6.
  const OpCodeMapPositionType end = m_expression->opCodeMapLength();
  for (int i = 0; i < negations; ++i) {
    const OpCodeMapPositionType position = start + 2 * i;
    m_expression->setOpCodeMapValue(position, XE::opNeg);
    m_expression->setOpCodeMapValue(position + 1, end - position);
  }
}

// A union is one flat operator with its operands in a row and an opEnd after them, not a chain of
// pairs: `a | b | c` is union(a, b, c).
void XPathProcessorImpl::UnionExpr() {
  const OpCodeMapPositionType start = m_expression->opCodeMapLength();
  PathExpr();
  bool isUnion = false;
  while (tokenIs(u'|')) {
    if (!isUnion) {
      // Checked before the insertion, after which `start` holds opUnion instead of the operand.
      requireNodeSet(start);
      m_expression->insertOpCode(XE::opUnion, start);
      isUnion = true;
    }
    nextToken();
    if (!hasToken()) {
      error(KestroMessages::UnexpectedEndOfExpression);
    }
    const OpCodeMapPositionType operand = m_expression->opCodeMapLength();
    PathExpr();
    requireNodeSet(operand);
  }
  if (isUnion) {
    m_expression->appendOpCode(XE::opEnd);
    m_expression->updateOpCodeLength(XE::opUnion, start);
  }
}

void XPathProcessorImpl::PathExpr() {
  const OpCodeMapPositionType start = m_expression->opCodeMapLength();
  FilterExpr();
  if (!tokenIs(u'/')) {
    return;
  }
  // A `/` is left here after a primary such as `$v` or `(a)`: a location path takes its own
  // slashes, and FilterExpr takes those after a predicate. The primary becomes the first part of a
  // new location path.
  requireNodeSet(start);
  nextToken();
  m_expression->insertOpCode(XE::opLocationPath, start);
  RelativeLocationPath();
  m_expression->appendOpCode(XE::opEnd);
  m_expression->updateOpCodeLength(XE::opLocationPath, start);
}

void XPathProcessorImpl::FilterExpr() {
  const OpCodeMapPositionType start = m_expression->opCodeMapLength();
  PrimaryExpr();
  if (!tokenIs(u'[')) {
    return;
  }
  // A `[` here follows a primary, as in `(a)[1]` or `$v[2]`; Step has already read the predicates
  // of ordinary steps. The predicates and the path after them go into one opLocationPath, so
  // PathExpr finds no `/` left.
  requireNodeSet(start);
  m_expression->insertOpCode(XE::opLocationPath, start);
  Predicates();
  if (tokenIs(u'/')) {
    nextToken();
    RelativeLocationPath();
  }
  m_expression->appendOpCode(XE::opEnd);
  m_expression->updateOpCodeLength(XE::opLocationPath, start);
}

void XPathProcessorImpl::PrimaryExpr() {
  const OpCodeMapPositionType start = m_expression->opCodeMapLength();
  if (!hasToken()) {
    // Only reached where an operand is required (after "(", "[", "-" and the like).
    error(KestroMessages::UnexpectedEndOfExpression);
  }
  if (isQuote(m_tokenChar)) {
    m_expression->appendOpCode(XE::opLiteral);
    Literal();
    m_expression->updateOpCodeLength(XE::opLiteral, start);
  } else if (m_tokenChar == KestroUnicode::charDollarSign && token().length() == 1) {
    // The current token is now the empty namespace token or the prefix, which is where QName
    // expects to start.
    nextToken();
    if (!m_allowVariableReferences) {
      error(KestroMessages::VariableReferenceNotAllowed);
    }
    m_expression->appendOpCode(XE::opVariable);
    QName();
    m_expression->updateOpCodeLength(XE::opVariable, start);
  } else if (tokenIs(u'(')) {
    nextToken();
    m_expression->appendOpCode(XE::opGroup);
    Expr();
    consumeExpected(u')');
    m_expression->updateOpCodeLength(XE::opGroup, start);
  } else if ((m_tokenChar == KestroUnicode::charFullStop && token().length() > 1 &&
              isDigit(token()[1])) ||
             isDigit(m_tokenChar)) {
    m_expression->appendOpCode(XE::opNumberLiteral);
    Number();
    m_expression->updateOpCodeLength(XE::opNumberLiteral, start);
  } else if (lookahead(u'(', 1) || (lookahead(u':', 1) && lookahead(u'(', 3))) {
    // The next token gives away `f(` and the third one `p:f(`. Node tests such as `text()` look
    // the same and come here too; FunctionCall passes them on to LocationPath.
    FunctionCall();
  } else {
    LocationPath();
  }
}

// Names the value's type when the op code alone proves that it is no node-set, otherwise returns
// null. So `1 | a` is refused while compiling, and `$v | a` is left to evaluation.
const KestroDOMChar *XPathProcessorImpl::knownValueType(OpCodeMapPositionType position) const {
  // A group has the type of the expression inside it.
  while (m_expression->getOpCodeMapValue(position) == XE::opGroup) {
    // Steps over the group's op code and length to what it encloses, however many parentheses
    // there are.
    position += 2;
  }
  switch (m_expression->getOpCodeMapValue(position)) {
  case XE::opOr:
  case XE::opAnd:
  case XE::opNotEquals:
  case XE::opEquals:
  case XE::opLessOrEqual:
  case XE::opLess:
  case XE::opGreaterOrEqual:
  case XE::opGreater:
  case XE::opFuncNot:
  case XE::opFuncTrue:
  case XE::opFuncFalse:
  case XE::opFuncBoolean:
    return u"boolean";
  case XE::opPlus:
  case XE::opMinus:
  case XE::opMult:
  case XE::opDiv:
  case XE::opMod:
  case XE::opNeg:
  case XE::opNumberLiteral:
  case XE::opFuncPosition:
  case XE::opFuncLast:
  case XE::opFuncCount:
  case XE::opFuncFloor:
  case XE::opFuncCeiling:
  case XE::opFuncRound:
  case XE::opFuncNumber0:
  case XE::opFuncNumber1:
  case XE::opFuncStringLength0:
  case XE::opFuncStringLength1:
  case XE::opFuncSum:
    return u"number";
  case XE::opLiteral:
  case XE::opFuncName0:
  case XE::opFuncName1:
  case XE::opFuncLocalName0:
  case XE::opFuncLocalName1:
  case XE::opFuncString0:
  case XE::opFuncString1:
  case XE::opFuncNamespaceUri0:
  case XE::opFuncNamespaceUri1:
    return u"string";
  default:
    // Node-sets, and values whose type is only known when they are evaluated:
    // variables and function calls of the function table or of extensions.
    return nullptr;
  }
}

void XPathProcessorImpl::requireNodeSet(OpCodeMapPositionType position) {
  const KestroDOMChar *const type = knownValueType(position);
  if (type != nullptr) {
    MemoryManager &manager = getMemoryManager();
    error(KestroMessages::CannotConvert_2Param, KestroDOMString(type, manager),
          KestroDOMString(u"node-set", manager));
  }
}

// Pushes two tokens on the op map, namespace and local name: an empty one and x for `$x`, the URI
// of p and x for `$p:x`. The queue is asked directly because an empty current token would also
// mean that there is none.
void XPathProcessorImpl::QName() {
  const XE::XToken *handedOut = m_expression->getToken(m_expression->getTokenPosition() - 1);
  if (handedOut != nullptr && handedOut->str().empty()) {
    // The empty namespace token the tokenizer put in front of an unprefixed name.
    m_expression->pushCurrentTokenOnOpCodeMap();
    nextToken();
  } else if (!hasToken()) {
    error(KestroMessages::UnexpectedEndOfExpression);
  } else if (lookahead(u':', 1)) {
    replacePrefixByNamespace();
    m_expression->pushCurrentTokenOnOpCodeMap();
    nextToken();
    consumeExpected(u':');
  } else {
    m_expression->insertToken(KestroQName::s_emptyString);
    m_expression->pushCurrentTokenOnOpCodeMap();
    nextToken();
  }
  if (!startsName(token())) {
    if (!hasToken()) {
      error(KestroMessages::UnexpectedEndOfExpression);
    }
    error(KestroMessages::NotValidNCName_1Param, token());
  }
  m_expression->pushCurrentTokenOnOpCodeMap();
  nextToken();
}

void XPathProcessorImpl::Literal() {
  const size_type length = token().length();
  if (length < 2 || !isQuote(m_tokenChar) || token()[length - 1] != m_tokenChar) {
    error(KestroMessages::LiteralArgumentRequired);
  }
  const KestroDOMString &text =
      m_constructionContext->getPooledString(token().c_str() + 1, length - 2);
  m_expression->pushArgumentOnOpCodeMap(text);
  nextToken();
}

void XPathProcessorImpl::Number() {
  const double value = DoubleSupport::toDouble(token(), getMemoryManager());
  m_expression->pushNumberLiteralOnOpCodeMap(value);
  // The text comes from the value and not from the token, so `7` and `007` are stored with the
  // same text.
  KestroDOMString text(getMemoryManager());
  NumberToDOMString(value, text);
  m_expression->pushArgumentOnOpCodeMap(value, m_constructionContext->getPooledString(text));
  nextToken();
}

// Sorts calls into four kinds: a prefixed name is an extension function, a node type goes to
// LocationPath, another name in s_functionTable gets its own op code, and the rest are called by
// id through opFunction. Argument counts are checked for the third kind alone.
void XPathProcessorImpl::FunctionCall() {
  const OpCodeMapPositionType start = m_expression->opCodeMapLength();

  if (lookahead(u':', 1)) {
    m_expression->appendOpCode(XE::opExtFunction);
    replacePrefixByNamespace();
    // The op map refers to the URI and the name by their index in the token queue; the current
    // token is one before the position.
    const int namespaceIndex = m_expression->getTokenPosition() - 1;
    nextToken();
    consumeExpected(u':');
    if (!startsName(token())) {
      error(KestroMessages::NotValidNCName_1Param, token());
    }
    const int nameIndex = m_expression->getTokenPosition() - 1;
    m_expression->setOpCodeArgs(XE::opExtFunction, start, {namespaceIndex, nameIndex});
    // An extension function may ask the context for anything, its position and
    // size among them: the predicate it is called in counts as positional.
    if (!m_positionPredicateStack.empty()) {
      m_positionPredicateStack.back() = true;
    }
    nextToken();
    FunctionArguments();
    m_expression->appendOpCode(XE::opEnd);
    m_expression->updateOpCodeLength(XE::opExtFunction, start);
    return;
  }

  // Both tables are asked, but the keyword table has the say: `count` is in both and gets
  // opFuncCount, while `concat` is in the function table alone and is called as id 12.
  const int opCode = searchTable(s_functionTable, s_functionTableSize, token()).m_opCode;
  const int functionID = XPathFunctionTable::getFunctionIndex(token());
  if (opCode == -1 && functionID == -1) {
    error(KestroMessages::FunctionNotFound_1Param, token());
  }

  switch (opCode) {
  case XE::opNodeTypeComment:
  case XE::opNodeTypeText:
  case XE::opNodeTypePI:
  case XE::opNodeTypeNode:
    // The token has not been consumed, so LocationPath reads it again as a step: `text()` becomes
    // a node test on the child axis.
    LocationPath();
    return;
  case -1:
    break;
  default: {
    // Copied because the token moves on before the argument errors are reported.
    const KestroDOMString name(token(), getMemoryManager());
    m_expression->appendOpCode(opCode);
    nextToken();
    const int argumentCount = FunctionArguments();
    switch (opCode) {
    case XE::opFuncPosition:
    case XE::opFuncLast:
      if (!m_positionPredicateStack.empty()) {
        // Marks the innermost open predicate alone: in `a[b[position() = 1]]` the one on b becomes
        // positional and the one on a does not.
        m_positionPredicateStack.back() = true;
      }
      [[fallthrough]];
    case XE::opFuncTrue:
    case XE::opFuncFalse:
      if (argumentCount != 0) {
        error(KestroMessages::FunctionAcceptsNoArguments_1Param, name);
      }
      break;
    case XE::opFuncCount:
    case XE::opFuncNot:
    case XE::opFuncBoolean:
    case XE::opFuncFloor:
    case XE::opFuncCeiling:
    case XE::opFuncRound:
    case XE::opFuncSum:
      if (argumentCount != 1) {
        error(KestroMessages::FunctionAcceptsOneArgument_1Param, name);
      }
      break;
    case XE::opFuncName0:
    case XE::opFuncLocalName0:
    case XE::opFuncNumber0:
    case XE::opFuncStringLength0:
      if (argumentCount > 1) {
        error(KestroMessages::FunctionRequiresZeroOrOneArgument_1Param, name);
      }
      if (argumentCount == 1) {
        // Each one-argument op code directly follows its no-argument form.
        m_expression->replaceOpCode(start, opCode, opCode + 1);
      }
      break;
    default:
      break;
    }
    m_expression->appendOpCode(XE::opEnd);
    // Set by position alone, because the op code may have been replaced above.
    m_expression->updateOpCodeLength(start);
    return;
  }
  }

  if (!m_allowKeyFunction && tokenIs(u"key")) {
    error(KestroMessages::KeyFunctionInKeyAttributes);
  }
  m_expression->appendOpCode(XE::opFunction);
  // The 0 holds the place of the argument count, which is known after the arguments: slot start +
  // 2 has the id and start + 3 the count. `concat('a', 'b')` ends with 12 and 2 there.
  m_expression->setOpCodeArgs(XE::opFunction, start, {functionID, 0});
  nextToken();
  const int argumentCount = FunctionArguments();
  m_expression->setOpCodeMapValue(start + 3, argumentCount);
  m_expression->appendOpCode(XE::opEnd);
  m_expression->updateOpCodeLength(XE::opFunction, start);
}

// Reads the parenthesised list and returns how many arguments it had, 0 for `()`. The arguments
// write their own op codes, so the function's op code must already be in the map.
int XPathProcessorImpl::FunctionArguments() {
  consumeExpected(u'(');
  int count = 0;
  if (!tokenIs(u')')) {
    while (hasToken()) {
      if (tokenIs(u',')) {
        error(KestroMessages::CommaWithoutPrecedingArgument);
      }
      // Set while LocationPathPattern reads an `id` or `key` call; an argument must then begin
      // with a quoted token.
      if (m_requireLiterals && !isLiteralToken()) {
        error(KestroMessages::LiteralArgumentRequired);
      }
      Expr();
      ++count;
      if (!hasToken() || tokenIs(u')')) {
        break;
      }
      if (!tokenIs(u',')) {
        error(KestroMessages::ExpectedButFound_2Param, KestroDOMString(u",", getMemoryManager()),
              token());
      }
      nextToken();
      // Gives `f(a,)` its own message instead of the general one from Step.
      if (tokenIs(u')')) {
        error(KestroMessages::CommaWithoutFollowingArgument);
      }
    }
  }
  consumeExpected(u')');
  return count;
}

void XPathProcessorImpl::LocationPath() {
  const OpCodeMapPositionType start = m_expression->opCodeMapLength();
  m_expression->appendOpCode(XE::opLocationPath);
  if (tokenIs(u'/')) {
    nextToken();
    const OpCodeMapPositionType rootStep = m_expression->appendOpCode(XE::opAxisRoot);
    // 4 is the length up to the end of the node test: op code, length, this argument and the node
    // type appended next.
    m_expression->setOpCodeArgs(XE::opAxisRoot, rootStep, {4});
    m_expression->appendOpCode(XE::opNodeTypeRoot);
    m_expression->updateOpCodeLength(XE::opAxisRoot, rootStep);
    // The root alone is a complete path: "/ | x", "x[/]", "/ = $v" and "(/)" end here.
    if (hasToken() && startsStepAfterRoot()) {
      RelativeLocationPath();
    }
  } else if (hasToken()) {
    RelativeLocationPath();
  }
  m_expression->appendOpCode(XE::opEnd);
  m_expression->updateOpCodeLength(XE::opLocationPath, start);
}

bool XPathProcessorImpl::startsStepAfterRoot() const {
  if (token().length() != 1) {
    return true;
  }
  switch (m_tokenChar) {
  case u'|':
  case u'=':
  case u'!':
  case u'<':
  case u'>':
  case u')':
  case u']':
  case u',':
  case u'+':
  case u'-':
    return false;
  default:
    return true;
  }
}

void XPathProcessorImpl::RelativeLocationPath() {
  Step();
  // In `a//b` this eats the first slash, Step turns the second into a descendant-or-self step
  // while leaving it current, and the next round eats it before b.
  while (tokenIs(u'/')) {
    nextToken();
    Step();
  }
}

void XPathProcessorImpl::Step() {
  const OpCodeMapPositionType start = m_expression->opCodeMapLength();
  if (!hasToken()) {
    error(KestroMessages::ExpectedNodeTest);
  }
  if (tokenIs(u".")) {
    nextToken();
    // `.` and `..` are whole steps and take no predicates; the long form `self::node()[b]` does.
    if (tokenIs(u'[')) {
      error(KestroMessages::UseSelfNodeInsteadOfDot);
    }
    m_expression->appendOpCode(XE::opAxisSelf);
    m_expression->setOpCodeArgs(XE::opAxisSelf, start, {4});
    m_expression->appendOpCode(XE::opNodeTypeNode);
    m_expression->updateOpCodeLength(XE::opAxisSelf, start);
  } else if (tokenIs(u"..")) {
    nextToken();
    if (tokenIs(u'[')) {
      error(KestroMessages::UseParentNodeInsteadOfDotDot);
    }
    m_expression->appendOpCode(XE::opAxisParent);
    m_expression->setOpCodeArgs(XE::opAxisParent, start, {4});
    m_expression->appendOpCode(XE::opNodeTypeNode);
    m_expression->updateOpCodeLength(XE::opAxisParent, start);
  } else if (m_tokenChar == u'*' || m_tokenChar == u'@' || m_tokenChar == u'/' ||
             startsName(token())) {
    Basis();
    Predicates();
    // Basis picked the axis, so the op code is found by position. The length takes in the
    // predicates.
    m_expression->updateOpCodeLength(start);
  } else {
    // A step is never empty: "a/)", "(a=)" and "()" lack an operand.
    error(KestroMessages::UnexpectedToken_1Param, token());
  }
}

void XPathProcessorImpl::Basis() {
  const OpCodeMapPositionType start = m_expression->opCodeMapLength();
  if (lookahead(u"::", 1)) {
    const int axis = searchTable(s_axisTable, s_axisTableSize, token()).m_opCode;
    if (axis == -1) {
      error(KestroMessages::InvalidAxis_1Param, token());
    }
    m_expression->appendOpCode(axis);
    nextToken();
    nextToken();
  } else if (tokenIs(u'@')) {
    m_expression->appendOpCode(XE::opAxisAttribute);
    nextToken();
  } else if (tokenIs(u'/')) {
    // The second "/" of "//": it stands for /descendant-or-self::node()/ and is left
    // for the caller, which reads past it and parses the step that follows.
    const KestroDOMString &next = getTokenRelative(0);
    const bool stepFollows =
        next == u"." || next == u".." || next == u"@" || next == u"*" || startsName(next);
    if (!stepFollows) {
      // Moves onto the token at fault, so that the report starts its list of remaining tokens
      // there.
      nextToken();
      error(KestroMessages::ExpectedAxisOrNodeTest);
    }
    m_expression->appendOpCode(XE::opAxisDescendantOrSelf);
    m_expression->setOpCodeArgs(XE::opAxisDescendantOrSelf, start, {4});
    m_expression->appendOpCode(XE::opNodeTypeNode);
    m_expression->updateOpCodeLengthAfterNodeTest(start);
    return;
  } else {
    m_expression->appendOpCode(XE::opAxisChild);
  }
  NodeTest();
  m_expression->updateOpCodeLengthAfterNodeTest(start);
}

void XPathProcessorImpl::NodeTest() {
  // A `(` after the name makes it a node type; the axis and its `::` have already been read.
  if (lookahead(u'(', 1)) {
    const int nodeType = searchTable(s_nodeTypeTable, s_nodeTypeTableSize, token()).m_opCode;
    if (nodeType == -1) {
      error(KestroMessages::UnknownNodeType_1Param, token());
    }
    nextToken();
    m_expression->appendOpCode(nodeType);
    consumeExpected(u'(');
    if (nodeType == XE::opNodeTypePI) {
      // The target is optional: `processing-instruction()` has none, `processing-instruction('x')`
      // has one literal.
      if (tokenIs(u')')) {
        nextToken();
        return;
      }
      Literal();
    }
    consumeExpected(u')');
    return;
  }

  // A name test is written as opNodeName, a namespace part and a local part. `p:a` gives the URI
  // of p and a, `a` gives opNameEmpty and a, and `*` gives opNameEmpty and opNameWildcard.
  m_expression->appendOpCode(XE::opNodeName);
  if (lookahead(u':', 1)) {
    if (tokenIs(u'*')) {
      m_expression->appendOpCode(XE::opNameWildcard);
    } else {
      replacePrefixByNamespace();
      m_expression->pushCurrentTokenOnOpCodeMap();
    }
    nextToken();
    consumeExpected(u':');
  } else {
    m_expression->appendOpCode(XE::opNameEmpty);
  }

  if (tokenIs(u'*')) {
    m_expression->appendOpCode(XE::opNameWildcard);
  } else {
    if (!startsName(token())) {
      error(KestroMessages::ExpectedNodeTest);
    }
    m_expression->pushCurrentTokenOnOpCodeMap();
  }
  nextToken();
}

void XPathProcessorImpl::Predicates() {
  while (tokenIs(u'[')) {
    nextToken();
    PredicateExpr();
    consumeExpected(u']');
  }
}

void XPathProcessorImpl::PredicateExpr() {
  const OpCodeMapPositionType start = m_expression->opCodeMapLength();
  m_expression->appendOpCode(XE::opPredicate);
  // A stack, because predicates nest; FunctionCall sets the top entry when it meets position(),
  // last() or an extension function.
  m_positionPredicateStack.push_back(false);
  Expr();
  m_expression->appendOpCode(XE::opEnd);
  m_expression->updateOpCodeLength(XE::opPredicate, start);
  // The length was set first, while the op code was still the opPredicate that call names.
  // `a[last()]` ends as opPredicatePositional, whereas `a[2]` calls nothing and keeps opPredicate.
  if (m_positionPredicateStack.back()) {
    m_expression->replaceOpCode(start, XE::opPredicate, XE::opPredicatePositional);
  }
  m_positionPredicateStack.pop_back();
}

// --- match patterns --------------------------------------------------------------------------

void XPathProcessorImpl::LocationPathPattern() {
  // One alternative of a pattern. It may open with id() or key(), with `/` or with `//`, each of
  // which writes a first op of its own; the steps after that come from RelativePathPattern.
  const OpCodeMapPositionType start = m_expression->opCodeMapLength();
  m_expression->appendOpCode(XE::opLocationPathPattern);

  // Whether the alternative is complete as it stands; an alternative with no step
  // (an empty pattern, "a |", "| a") or one that ends in "//" is a syntax error.
  bool complete = false;
  bool stepRequired = false;

  if ((tokenIs(u"id") || tokenIs(u"key")) && lookahead(u'(', 1)) {
    m_requireLiterals = true;
    FunctionCall();
    m_requireLiterals = false;
    complete = true;
    if (tokenIs(u'/') && lookahead(u'/', 1)) {
      const OpCodeMapPositionType step =
          m_expression->appendOpCode(XE::opMatchAnyAncestorAfterIdKey);
      m_expression->setOpCodeArgs(XE::opMatchAnyAncestorAfterIdKey, step, {4});
      m_expression->updateOpCodeLength(XE::opMatchAnyAncestorAfterIdKey, step);
      // Skips the first slash and leaves the second to StepPattern, which also skips the single
      // slash of `id('a')/b`.
      nextToken();
      complete = false;
      stepRequired = true;
    } else if (hasToken() && !tokenIs(u'/') && !tokenIs(u'|')) {
      // id('a') and key('k', 'v') join the next step only through "/" or "//".
      error(KestroMessages::UnexpectedToken_1Param, token());
    }
  } else if (tokenIs(u'/')) {
    const OpCodeMapPositionType step = m_expression->opCodeMapLength();
    if (lookahead(u'/', 1)) {
      m_expression->appendOpCode(XE::opMatchAnyAncestorFromRoot);
      m_expression->setOpCodeArgs(XE::opMatchAnyAncestorFromRoot, step, {4});
      m_expression->appendOpCode(XE::opNodeTypeNode);
      // Two slashes are read, one here and one by the shared nextToken below, so `//a` continues
      // with a as the current token.
      nextToken();
      stepRequired = true;
    } else {
      m_expression->appendOpCode(XE::opAxisRoot);
      m_expression->setOpCodeArgs(XE::opAxisRoot, step, {4});
      m_expression->appendOpCode(XE::opNodeTypeRoot);
      complete = true;
    }
    m_expression->updateOpCodeLength(step);
    nextToken();
    if (stepRequired && (!hasToken() || tokenIs(u'|'))) {
      error(KestroMessages::ExpectedAxisOrNodeTest);
    }
  }

  if (!hasToken()) {
    // Reached without a token by `/` and `id('a')`, which are complete, and by an empty
    // alternative, which is not.
    if (!complete && !stepRequired) {
      error(KestroMessages::UnexpectedEndOfExpression);
    }
  } else if (tokenIs(u'|')) {
    if (!complete) {
      error(KestroMessages::UnexpectedToken_1Param, token());
    }
  } else {
    RelativePathPattern();
  }

  m_expression->appendOpCode(XE::opEnd);
  m_expression->updateOpCodeLength(XE::opLocationPathPattern, start);
}

void XPathProcessorImpl::RelativePathPattern() {
  StepPattern();
  while (tokenIs(u'/')) {
    nextToken();
    StepPattern();
  }
}

void XPathProcessorImpl::StepPattern() {
  const OpCodeMapPositionType start = m_expression->opCodeMapLength();
  // No op code chosen yet. After `a//` the slash branch may choose it, otherwise the second block
  // does, so that one op code is written for the step.
  int opCode = -1;

  if (tokenIs(u'/')) {
    // The second "/" of "a//b": the step before it was marked as matching any ancestor.
    if (lookahead(u"::", 2) || lookahead(u'@', 1)) {
      nextToken();
    } else {
      opCode = XE::opMatchImmediateAncestor;
      m_expression->appendOpCode(opCode);
      nextToken();
    }
  }

  if (opCode == -1) {
    if (tokenIs(u'@')) {
      opCode = XE::opMatchAttribute;
      m_expression->appendOpCode(opCode);
      nextToken();
    } else if (lookahead(u"::", 1)) {
      if (tokenIs(u"attribute")) {
        opCode = XE::opMatchAttribute;
      } else if (tokenIs(u"child")) {
        opCode = XE::opMatchImmediateAncestor;
      } else {
        error(KestroMessages::OnlyChildAndAttributeAxesInPattern);
      }
      m_expression->appendOpCode(opCode);
      nextToken();
      nextToken();
    } else {
      opCode = XE::opMatchImmediateAncestor;
      m_expression->appendOpCode(opCode);
    }
  }

  if (!hasToken()) {
    error(KestroMessages::ExpectedNodeTest);
  }

  // The node-test end, filled in once the node test is known.
  m_expression->appendOpCode(XE::opEnd);
  NodeTest();
  // Comes before Predicates, so that this length covers the node test and not the conditions after
  // it.
  m_expression->updateOpCodeLengthAfterNodeTest(start);
  Predicates();

  // Known only after the predicates: in `a[1]//b` both slashes are still ahead here. The step a
  // becomes opMatchAnyAncestor, while b, with no `//` after it, keeps opMatchImmediateAncestor. An
  // attribute step is left as it is.
  if (opCode != XE::opMatchAttribute && tokenIs(u'/') && lookahead(u'/', 1)) {
    m_expression->replaceOpCode(start, opCode, XE::opMatchAnyAncestor);
  }
  m_expression->updateOpCodeLength(start);
}

// --- errors ---------------------------------------------------------------------------------

void XPathProcessorImpl::error(KestroMessages::Codes code) {
  // Throws like the other overloads, through reportAndThrow, so callers need no return after an
  // error.
  KestroDOMString message(getMemoryManager());
  KestroMessageLoader::getMessage(message, code);
  reportAndThrow(message);
}

void XPathProcessorImpl::error(KestroMessages::Codes code, const KestroDOMString &text1) {
  KestroDOMString message(getMemoryManager());
  KestroMessageLoader::getMessage(message, code, text1);
  reportAndThrow(message);
}

void XPathProcessorImpl::error(KestroMessages::Codes code, const KestroDOMString &text1,
                               const KestroDOMString &text2) {
  KestroDOMString message(getMemoryManager());
  KestroMessageLoader::getMessage(message, code, text1, text2);
  reportAndThrow(message);
}

void XPathProcessorImpl::errorTooDeep() {
  KestroDOMString message(s_tooDeepText, getMemoryManager());
  reportAndThrow(message);
}

// Extends the message in place with a new line, the source text and the tokens still to be read,
// then tells the construction context and throws.
void XPathProcessorImpl::reportAndThrow(KestroDOMString &message) {
  MemoryManager &manager = getMemoryManager();
  if (m_expression != nullptr) {
    message.push_back(KestroUnicode::charLF);
    const KestroDOMString &source = m_expression->getCurrentPattern();
    if (!source.empty()) {
      KestroDOMString line(manager);
      KestroMessageLoader::getMessage(line,
                                      m_isMatchPattern ? KestroMessages::PatternIs_1Param
                                                       : KestroMessages::ExpressionIs_1Param,
                                      source);
      message.append(line);
    }
    // The position is one past the current token; going back one puts the token that caused the
    // error first among those listed.
    const int position = m_expression->getTokenPosition();
    if (position > 0) {
      m_expression->setTokenPosition(position - 1);
    }
    m_expression->dumpRemainingTokenQueue(message);
  }
  const Locator *const locator = m_locator;
  // Null outside a parse. The problem is reported before the throw, so the context hears of it
  // even when the exception is caught further up.
  if (m_constructionContext != nullptr) {
    m_constructionContext->problem(ProblemListenerBase::eXPATH, ProblemListenerBase::eERROR,
                                   message, locator, nullptr);
  }
  throw XPathParserException(message, manager, locator);
}

} // namespace kestro
