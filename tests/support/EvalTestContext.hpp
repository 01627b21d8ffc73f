// A concrete execution context and fixture for tests of XPath evaluation.
#pragma once

#include "ValueTestContext.hpp"
#include "ValueTestDocuments.hpp"

#include "kestro/dom/FormatterToSourceTree.hpp"
#include "kestro/dom/KestroSourceTreeDocument.hpp"
#include "tovra/sax/AttributeList.hpp"

#include "kestro/foundation/KestroDOMStringCache.hpp"
#include "kestro/foundation/KestroDOMStringPool.hpp"
#include "kestro/foundation/KestroXPathException.hpp"
#include "kestro/xpath/KestroQName.hpp"
#include "kestro/xpath/PrefixResolver.hpp"
#include "kestro/xpath/XObjectFactoryDefault.hpp"
#include "kestro/xpath/XPath.hpp"
#include "kestro/xpath/XPathConstructionContext.hpp"
#include "kestro/xpath/XPathProcessorImpl.hpp"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kestro::testing {

// Lets a test compile an XPath expression or pattern, parse or build a document, and evaluate the
// one against the other. EvalFixture joins the parts: compile() turns text into an XPath with the
// fixture's resolver and construction context, and the evaluation helpers run it at a node with
// the shared EvalTestContext. That context holds the node and list stacks, the variables and the
// recorded problems, so state carries over between evaluations of one fixture. EvalTestStatics
// brackets such work with XPath::initialize() and XPath::terminate(). The text helpers here
// convert between narrow test literals and the library's strings.
inline std::string toNarrow(const KestroDOMString &text) {
  std::string result;
  for (const KestroDOMChar c : text) {
    result.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  }
  return result;
}

inline KestroDOMString toWide(const std::string &text) {
  // Each char is widened to one code unit without decoding, so this suits ASCII literals only. No
  // length is passed on below, so the text also ends at the first NUL.
  const std::u16string wide(text.begin(), text.end());
  return KestroDOMString(wide.c_str());
}

/// Value statics plus the function table, for the lifetime of a test program.
class EvalTestStatics {
public:
  // m_values is constructed before this body runs and destroyed after the destructor body, so the
  // value statics are up for both initialize() and terminate().
  EvalTestStatics() { XPath::initialize(KestroMemMgrs::getDefault()); }
  ~EvalTestStatics() { XPath::terminate(); }
  // A copy would run terminate() a second time for a single initialize().
  EvalTestStatics(const EvalTestStatics &) = delete;
  EvalTestStatics &operator=(const EvalTestStatics &) = delete;

private:
  ValueTestStatics m_values;
};

/// Prefixes from a fixed table.
class EvalPrefixResolver : public PrefixResolver {
public:
  // Binding a prefix again replaces its string and frees the old one, so a pointer obtained
  // earlier from getNamespaceForPrefix() for that prefix must not be used afterwards. Binding
  // other prefixes leaves it valid.
  void bind(const std::string &prefix, const std::string &uri) {
    m_bindings[std::u16string(prefix.begin(), prefix.end())] =
        std::make_unique<KestroDOMString>(toWide(uri));
  }
  const KestroDOMString *getNamespaceForPrefix(const KestroDOMString &prefix) const override {
    const auto found = m_bindings.find(std::u16string(prefix.c_str(), prefix.length()));
    // Null tells the caller that the prefix is unbound. Otherwise the resolver keeps ownership of
    // the string.
    return found == m_bindings.end() ? nullptr : found->second.get();
  }
  const KestroDOMString &getURI() const override { return m_uri; }

private:
  std::map<std::u16string, std::unique_ptr<KestroDOMString>> m_bindings;
  // Never assigned, so getURI() returns a default-constructed string.
  KestroDOMString m_uri;
};

/// Pools the token texts of compiled expressions for as long as it lives.
class EvalConstructionContext : public XPathConstructionContext {
public:
  // The base class is constructed first, which is why getMemoryManager() can be used to initialise
  // the two members.
  EvalConstructionContext()
      : XPathConstructionContext(KestroMemMgrs::getDefault()), m_pool(getMemoryManager()),
        m_cache(getMemoryManager(), 10) {}
  void problem(eSource, eClassification, const KestroDOMString &message,
               const KestroNode *) override {
    // Only the latest message is kept, and returning normally leaves it to the processor to stop.
    lastProblem = toNarrow(message);
  }
  void problem(eSource, eClassification, const KestroDOMString &message, const Locator *,
               const KestroNode *) override {
    lastProblem = toNarrow(message);
  }
  // Clears the cache alone. The pool has to survive, because expressions compiled earlier may
  // still refer to its strings.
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

  std::string lastProblem;

private:
  KestroDOMStringPool m_pool;
  KestroDOMStringCache m_cache;
};

/// An execution context over parsed documents: current node and context node list
/// stacks (with a cached position, so that position() in a loop over the list is
/// not a search per call), variables from a map, a prefix resolver, and problems
/// recorded. Like the library's contexts it does not throw from problem(): the
/// evaluator must stop by itself after an error.
class EvalTestContext : public ValueTestContext {
public:
  struct Problem {
    eSource source;
    eClassification classification;
    std::string message;
    // Borrowed: valid only as long as the document it belongs to.
    const KestroNode *node;
  };

  explicit EvalTestContext(XObjectFactory &factory) : ValueTestContext(&factory) {}

  void problem(eSource source, eClassification classification, const KestroDOMString &message,
               const KestroNode *node) override {
    problems.push_back(Problem{source, classification, toNarrow(message), node});
  }
  void problem(eSource source, eClassification classification, const KestroDOMString &message,
               const Locator *, const KestroNode *node) override {
    // The locator is dropped, so both overloads leave the same kind of record.
    problems.push_back(Problem{source, classification, toNarrow(message), node});
  }

  KestroNode *getCurrentNode() const override {
    return m_currentNodes.empty() ? nullptr : m_currentNodes.back();
  }
  void pushCurrentNode(KestroNode *node) override { m_currentNodes.push_back(node); }
  // The stack must not be empty here, since pop_back() on an empty vector is undefined; each pop
  // needs its own earlier push.
  void popCurrentNode() override { m_currentNodes.pop_back(); }
  std::size_t currentNodeDepth() const { return m_currentNodes.size(); }

  void pushContextNodeList(const NodeRefListBase &list) override {
    // Only the address is stored, so the list must outlive its frame. The cached index starts at
    // 0, which makes the first node of the list a direct hit.
    m_contextLists.push_back(ListFrame{&list, 0});
  }
  void popContextNodeList() override { m_contextLists.pop_back(); }
  const NodeRefListBase &getContextNodeList() const override {
    // The empty member list stands in when nothing is pushed, so the returned reference is valid
    // and its length is 0.
    return m_contextLists.empty() ? m_noNodes : *m_contextLists.back().list;
  }
  std::size_t contextListDepth() const { return m_contextLists.size(); }
  size_type getContextNodeListLength() const override { return getContextNodeList().getLength(); }
  // Positions count from 1 as in XPath, while list indexes count from 0. A result of 0 means that
  // the node is not in the list or that no list is pushed.
  size_type getContextNodeListPosition(const KestroNode &node) const override {
    if (m_contextLists.empty()) {
      return 0;
    }
    const ListFrame &frame = m_contextLists.back();
    const NodeRefListBase &list = *frame.list;
    const NodeRefListBase::size_type length = list.getLength();
    // Callers walk the list in order: the last answer or the one after it is
    // nearly always right.
    for (NodeRefListBase::size_type probe = frame.last; probe < length && probe <= frame.last + 1;
         ++probe) {
      if (list.item(probe) == &node) {
        frame.last = probe;
        return probe + 1;
      }
    }
    // Counts only the lookups that both probes missed, so a test can assert that an in-order walk
    // causes no full search.
    ++positionSearches;
    const NodeRefListBase::size_type found = list.indexOf(&node);
    // A miss leaves the cached index alone, so the next lookup still starts from the last good
    // position.
    if (found == NodeRefListBase::npos) {
      return 0;
    }
    frame.last = found;
    return found + 1;
  }

  XObjectPtr getVariable(const KestroQName &name, const Locator *) override {
    // The key is namespace, '|', local name, and must be built exactly as in setVariable(). A
    // variable x in urn:p is stored under "urn:p|x", and one without a namespace under "|x".
    const std::u16string key = std::u16string(name.getNamespace().c_str()) + u"|" +
                               std::u16string(name.getLocalPart().c_str());
    const auto found = variables.find(key);
    if (found == variables.end()) {
      // An unset variable yields an unknown object that carries its local name; no exception is
      // thrown and no problem is recorded here.
      return getXObjectFactory()->createUnknown(name.getLocalPart());
    }
    return found->second;
  }
  void setVariable(const std::string &local, XObjectPtr value, const std::string &uri = "") {
    // Setting the same name and namespace again replaces the earlier value.
    variables[std::u16string(uri.begin(), uri.end()) + u"|" +
              std::u16string(local.begin(), local.end())] = std::move(value);
  }

  const PrefixResolver *getPrefixResolver() const override { return m_resolver; }
  void setPrefixResolver(const PrefixResolver *resolver) override { m_resolver = resolver; }
  const KestroDOMString *getNamespaceForPrefix(const KestroDOMString &prefix) const override {
    return m_resolver == nullptr ? nullptr : m_resolver->getNamespaceForPrefix(prefix);
  }

  XObjectPtr extFunction(const KestroDOMString &theNamespace, const KestroDOMString &functionName,
                         KestroNode *, const XObjectArgVectorType &args, const Locator *) override {
    // urn:test:count-args returns the number of its arguments, to check the call.
    lastExtension = toNarrow(theNamespace) + " " + toNarrow(functionName);
    return getXObjectFactory()->createNumber(static_cast<double>(args.size()));
  }

  std::vector<Problem> problems;
  std::map<std::u16string, XObjectPtr> variables;
  std::string lastExtension;
  // Mutable because the position lookup that counts here is const.
  mutable int positionSearches = 0;

private:
  struct ListFrame {
    const NodeRefListBase *list;
    // Mutable so that the const position lookup can move it through its const reference to the
    // frame.
    mutable NodeRefListBase::size_type last;
  };
  class NoNodes : public NodeRefListBase {
  public:
    KestroNode *item(size_type) const override { return nullptr; }
    size_type getLength() const override { return 0; }
    size_type indexOf(const KestroNode *) const override { return npos; }
  };

  std::vector<KestroNode *> m_currentNodes;
  std::vector<ListFrame> m_contextLists;
  // Borrowed; the resolver must outlive its use by this context. Null makes each prefix lookup
  // return null.
  const PrefixResolver *m_resolver = nullptr;
  NoNodes m_noNodes;
};

/// An attribute list with no attributes, for building trees from events.
class NoAttributes : public tovra::AttributeList {
public:
  tovra::XMLSize_t getLength() const override { return 0; }
  const tovra::XMLCh *getName(tovra::XMLSize_t) const override { return nullptr; }
  const tovra::XMLCh *getType(tovra::XMLSize_t) const override { return nullptr; }
  const tovra::XMLCh *getValue(tovra::XMLSize_t) const override { return nullptr; }
  const tovra::XMLCh *getType(const tovra::XMLCh *) const override { return nullptr; }
  const tovra::XMLCh *getValue(const tovra::XMLCh *) const override { return nullptr; }
  const tovra::XMLCh *getValue(const char *) const override { return nullptr; }
};

/// Compiles expressions and patterns, parses documents and evaluates, for one test.
class EvalFixture {
public:
  EvalFixture() : m_factory(KestroMemMgrs::getDefault()), m_context(m_factory) {
    // These two prefixes are ready in each fixture; a test can bind more through the public
    // resolver before it compiles.
    resolver.bind("p", "urn:p");
    resolver.bind("q", "urn:q");
    m_context.setPrefixResolver(&resolver);
  }
  ~EvalFixture() {
    // Variables may hold objects made by the factory, so they are released before it is reset. The
    // built documents came from create() as raw pointers and need destroy(); parsed ones are left
    // to m_documents.
    m_context.variables.clear();
    m_factory.reset();
    for (KestroSourceTreeDocument *document : m_built) {
      KestroSourceTreeDocument::destroy(document);
    }
  }

  KestroDocument *parse(const std::string &xml) { return m_documents.parse(xml); }

  /// A document of `depth` nested `outer` elements around one `inner` element that
  /// holds `text`: deeper than the parser accepts, built from result events.
  KestroDocument *buildDeep(int depth, const std::u16string &outer, const std::u16string &inner,
                            const std::u16string &text) {
    KestroSourceTreeDocument *document =
        KestroSourceTreeDocument::create(KestroMemMgrs::getDefault(), false);
    // Recorded before any event is sent, so the destructor frees the document even if building
    // throws.
    m_built.push_back(document);
    FormatterToSourceTree builder(KestroMemMgrs::getDefault(), document);
    NoAttributes none;
    builder.startDocument();
    // Depth 2 with outer a, inner b and text x gives <a><a><b>x</b></a></a>. Depth 0 leaves the
    // inner element as the root.
    for (int i = 0; i < depth; ++i) {
      builder.startElement(outer.c_str(), none);
    }
    builder.startElement(inner.c_str(), none);
    builder.characters(text.c_str(), text.length());
    builder.endElement(inner.c_str());
    for (int i = 0; i < depth; ++i) {
      builder.endElement(outer.c_str());
    }
    builder.endDocument();
    return document;
  }

  /// Compiles `text`; an expression unless `pattern`.
  const XPath &compile(const std::string &text, bool pattern = false) {
    // Paths are held by pointer, so references returned by earlier calls stay valid when the
    // vector grows.
    m_paths.push_back(std::make_unique<XPath>(KestroMemMgrs::getDefault()));
    XPath &path = *m_paths.back();
    // The source text is kept for the life of the fixture, so it cannot go away before the path
    // compiled from it.
    m_sources.push_back(std::make_unique<KestroDOMString>(toWide(text)));
    XPathProcessorImpl processor(KestroMemMgrs::getDefault());
    if (pattern) {
      processor.initMatchPattern(path, m_construction, *m_sources.back(), resolver);
    } else {
      processor.initXPath(path, m_construction, *m_sources.back(), resolver);
    }
    return path;
  }

  EvalTestContext &context() { return m_context; }
  XObjectFactory &factory() { return m_factory; }

  /// The string value of the expression at `node`.
  std::string str(const std::string &text, KestroNode *node) {
    KestroDOMString result;
    // The type of the last argument picks the execute() overload: a string here, a double in num()
    // and a bool in boolean(). The expression is compiled anew on each call.
    compile(text).execute(node, resolver, m_context, result);
    return toNarrow(result);
  }
  double num(const std::string &text, KestroNode *node) {
    double result = 0;
    compile(text).execute(node, resolver, m_context, result);
    return result;
  }
  bool boolean(const std::string &text, KestroNode *node) {
    bool result = false;
    compile(text).execute(node, resolver, m_context, result);
    return result;
  }
  XObjectPtr value(const std::string &text, KestroNode *node) {
    // Let go of the returned object before the fixture ends, because the destructor resets the
    // factory that the context was built with.
    return compile(text).execute(node, resolver, m_context);
  }
  XPath::eMatchScore score(const std::string &pattern, KestroNode *node) {
    // The text is compiled as a match pattern, not as an expression, and is then scored against
    // the node.
    return compile(pattern, true).getMatchScore(node, resolver, m_context);
  }

  EvalPrefixResolver resolver;

private:
  // Destruction runs in reverse of this order: paths go before their source texts and the
  // construction context, and the evaluation context goes before the factory it refers to.
  ValueTestDocuments m_documents;
  EvalConstructionContext m_construction;
  XObjectFactoryDefault m_factory;
  EvalTestContext m_context;
  std::vector<std::unique_ptr<KestroDOMString>> m_sources;
  std::vector<std::unique_ptr<XPath>> m_paths;
  std::vector<KestroSourceTreeDocument *> m_built;
};

/// A short label for a node: its name, "#text:<data>", "#doc" and so on; attributes
/// get a leading '@', namespace declarations are shown by name.
inline std::string label(const KestroNode *node) {
  // Lets a test print the result of a lookup that found no node.
  if (node == nullptr) {
    return "null";
  }
  switch (node->getNodeType()) {
  case KestroNode::ELEMENT_NODE:
    return toNarrow(node->getNodeName());
  case KestroNode::ATTRIBUTE_NODE:
    return "@" + toNarrow(node->getNodeName());
  case KestroNode::TEXT_NODE:
  // CDATA sections share the text label, so an expected string does not depend on how the text was
  // written.
  case KestroNode::CDATA_SECTION_NODE:
    return "#text:" + toNarrow(node->getNodeValue());
  case KestroNode::COMMENT_NODE:
    return "#comment:" + toNarrow(node->getNodeValue());
  case KestroNode::PROCESSING_INSTRUCTION_NODE:
    return "#pi:" + toNarrow(node->getNodeName());
  case KestroNode::DOCUMENT_NODE:
    return "#doc";
  default:
    return "#other";
  }
}

/// The labels of a node list, joined by spaces.
inline std::string labels(const NodeRefListBase &nodes) {
  std::string result;
  for (NodeRefListBase::size_type i = 0; i < nodes.getLength(); ++i) {
    // The separator goes between labels only: an element a and its attribute id give "a @id", and
    // an empty list gives an empty string.
    if (i != 0) {
      result += ' ';
    }
    result += label(nodes.item(i));
  }
  return result;
}

} // namespace kestro::testing
