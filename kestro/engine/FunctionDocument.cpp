#include "kestro/engine/FunctionDocument.hpp"

#include "kestro/dom/DOMServices.hpp"
#include "kestro/dom/KestroDocument.hpp"
#include "kestro/dom/KestroElement.hpp"
#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/MutableNodeRefList.hpp"
#include "kestro/xpath/NodeRefListBase.hpp"
#include "kestro/xpath/PrefixResolver.hpp"
#include "kestro/xpath/XObject.hpp"
#include "kestro/xpath/XObjectFactory.hpp"
#include "kestro/xpath/XPathExecutionContext.hpp"
#include "tovra/sax/ErrorHandler.hpp"
#include "tovra/sax/SAXException.hpp"
#include "tovra/sax/SAXParseException.hpp"
#include "tovra/util/PlatformUtils.hpp"
#include "tovra/util/XMLException.hpp"
#include "tovra/util/XMLString.hpp"
#include "tovra/util/XMLURL.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kestro {

namespace {

using Problems = ProblemListenerBase;

bool isNodeSet(const XObject &value) {
  return value.getType() == XObject::eTypeNodeSet ||
         value.getType() == XObject::eTypeNodeSetNodeProxy;
}

const KestroDocument *documentOf(const KestroNode &node) {
  return node.getNodeType() == KestroNode::DOCUMENT_NODE
             ? static_cast<const KestroDocument *>(&node)
             : node.getOwnerDocument();
}

// A terminated UTF-16 buffer the layer allocated, freed with it.
class LayerText {
public:
  explicit LayerText(KestroDOMChar *text) : m_text(text) {}
  ~LayerText() { tovra::XMLString::release(&m_text); }
  LayerText(const LayerText &) = delete;
  LayerText &operator=(const LayerText &) = delete;
  const KestroDOMChar *get() const { return m_text; }

private:
  KestroDOMChar *m_text;
};

// `base` as an absolute URL or absolute path, which the URL layer resolves against:
// a relative path is taken against the current directory, as the file it names
// would be opened.
std::u16string absoluteBase(const KestroDOMString &base) {
  const std::u16string text(base.c_str(), base.length());
  if (tovra::XMLURL::isURLReference(text.c_str()) || (!text.empty() && text[0] == u'/')) {
    return text;
  }
  if (text.empty()) {
    const LayerText directory(tovra::XMLPlatformUtils::getCurrentDirectory());
    std::u16string result(directory.get());
    if (result.empty() || result.back() != u'/') {
      result.push_back(u'/');
    }
    return result;
  }
  const LayerText full(tovra::XMLPlatformUtils::getFullPath(text.c_str()));
  return std::u16string(full.get());
}

bool isAbsoluteBase(const KestroDOMString &base) {
  return tovra::XMLURL::isURLReference(base.c_str()) || (!base.empty() && base[0] == u'/');
}

// The absolute URL of `reference` against `base` (RFC 3986, dot segments removed);
// false when no absolute URL can be made of them.
bool resolveReferenceOnce(const KestroDOMString &reference, const KestroDOMString &base,
                          KestroDOMString &result) {
  try {
    tovra::XMLURL url;
    if (tovra::XMLURL::schemeLength(reference.c_str()) != 0) {
      url.setURL(reference.c_str());
    } else {
      url.setURL(absoluteBase(base).c_str(), reference.c_str());
    }
    result.assign(url.getURLText());
  } catch (const tovra::MalformedURLException &) {
    return false;
  }
  return !result.empty();
}

// Resolving costs far more than looking up, and stylesheets ask for the same few
// documents over and over (a message catalogue for every generated word, say): the
// resolutions that depend on their two texts alone, not on the current directory, are
// kept, per thread, up to a bound.
constexpr std::size_t s_resolvedLimit = 1024;

bool resolveReference(const KestroDOMString &reference, const KestroDOMString &base,
                      KestroDOMString &result) {
  const bool hasScheme = tovra::XMLURL::schemeLength(reference.c_str()) != 0;
  if (!hasScheme && !isAbsoluteBase(base)) {
    return resolveReferenceOnce(reference, base, result);
  }
  thread_local std::unordered_map<std::u16string, std::u16string> t_resolved;
  // The base's length comes first, so that no two pairs of texts make one key.
  const KestroDOMString::size_type baseLength = hasScheme ? 0 : base.length();
  std::u16string key;
  key.reserve(2 + baseLength + reference.length());
  key.push_back(static_cast<char16_t>(baseLength & 0xFFFF));
  key.push_back(static_cast<char16_t>(baseLength >> 16));
  key.append(base.c_str(), baseLength);
  key.append(reference.c_str(), reference.length());
  const auto found = t_resolved.find(key);
  if (found != t_resolved.end()) {
    // An empty text stands for a reference that resolves to nothing.
    result.assign(found->second.c_str(),
                  static_cast<KestroDOMString::size_type>(found->second.length()));
    return !result.empty();
  }
  const bool resolved = resolveReferenceOnce(reference, base, result);
  if (t_resolved.size() >= s_resolvedLimit) {
    t_resolved.clear();
  }
  t_resolved.emplace(std::move(key),
                     resolved ? std::u16string(result.c_str(), result.length()) : std::u16string());
  return resolved;
}

// Reports what the parser finds in a document being loaded as warnings of the
// transform: a document that cannot be read never stops it.
class LoadErrorHandler : public tovra::ErrorHandler {
public:
  LoadErrorHandler(XPathExecutionContext &executionContext, const KestroNode *node,
                   const Locator *locator)
      : m_executionContext(executionContext), m_node(node), m_locator(locator) {}

  void warning(const tovra::SAXParseException &exc) override { report(exc); }
  void error(const tovra::SAXParseException &exc) override { report(exc); }
  void fatalError(const tovra::SAXParseException &exc) override {
    report(exc);
    throw tovra::SAXParseException(exc);
  }
  void resetErrors() override {}

private:
  void report(const tovra::SAXParseException &exc) {
    const KestroDOMString message(exc.getMessage() == nullptr ? u"" : exc.getMessage(),
                                  m_executionContext.getMemoryManager());
    m_executionContext.problem(Problems::eXMLPARSER, Problems::eWARNING, message, m_locator,
                               m_node);
  }

  XPathExecutionContext &m_executionContext;
  const KestroNode *m_node;
  const Locator *m_locator;
};

// The nodes one call collects: each at most once, then put in document order with the
// documents in the order they were loaded (their serial numbers).
class DocumentCollector {
public:
  DocumentCollector(XPathExecutionContext &executionContext, KestroNode *context,
                    const Locator *locator)
      : m_executionContext(executionContext), m_context(context), m_locator(locator) {}

  // Loads `text` (a URI reference, possibly with a fragment identifier) against
  // `base` and adds what it names.
  void load(const KestroDOMString &text, const KestroDOMString &base) {
    MemoryManager &manager = m_executionContext.getMemoryManager();
    const KestroDOMString::size_type hash = indexOf(text, u'#');
    const KestroDOMString reference(text, manager, 0, hash);
    KestroDOMString fragment(manager);
    if (hash < text.length()) {
      fragment.assign(text.c_str() + hash + 1);
    }

    KestroDOMString url(manager);
    KestroDocument *document = nullptr;
    if (resolveReference(reference, base, url)) {
      document = find(url);
    }
    if (document == nullptr) {
      couldNotLoad(reference, base);
      return;
    }
    if (fragment.empty()) {
      add(document);
      return;
    }
    KestroElement *element = document->getElementById(fragment);
    if (element == nullptr) {
      warn(KestroMessages::FragmentNotFoundInDocument_2Param, fragment, reference);
      return;
    }
    add(element);
  }

  void warn(KestroMessages::Codes code, const KestroDOMString &text1,
            const KestroDOMString &text2) {
    KestroDOMString message(m_executionContext.getMemoryManager());
    KestroMessageLoader::getMessage(message, code, text1, text2);
    m_executionContext.problem(Problems::eXSLPROCESSOR, Problems::eWARNING, message, m_locator,
                               m_context);
  }

  XObjectPtr result() {
    // Few nodes reach here (document nodes and the elements fragments name), so one
    // sort costs nothing next to the loads.
    std::stable_sort(m_nodes.begin(), m_nodes.end(),
                     [this](const KestroNode *left, const KestroNode *right) {
                       const std::uint64_t leftDocument = serialOf(*left);
                       const std::uint64_t rightDocument = serialOf(*right);
                       if (leftDocument != rightDocument) {
                         return leftDocument < rightDocument;
                       }
                       return m_executionContext.isNodeAfter(*right, *left);
                     });
    XPathExecutionContext::GetCachedNodeList list(m_executionContext);
    for (KestroNode *node : m_nodes) {
      list.get().addNode(node);
    }
    list.get().setDocumentOrder();
    return m_executionContext.getXObjectFactory()->createNodeSet(list);
  }

private:
  static std::uint64_t serialOf(const KestroNode &node) {
    const KestroDocument *document = documentOf(node);
    return document == nullptr ? 0 : document->getDocumentNumber();
  }

  // The document of an absolute URL: the one this transform already loaded under it,
  // else a new parse, entered for the rest of the transform.
  KestroDocument *find(const KestroDOMString &url) {
    KestroDocument *document = m_executionContext.getSourceDocument(url);
    if (document != nullptr) {
      return document;
    }
    LoadErrorHandler handler(m_executionContext, m_context, m_locator);
    const KestroDOMString noBase(m_executionContext.getMemoryManager());
    // Only what a bad resource can cause is caught here: parse errors, unreadable
    // files and unusable URLs. Anything else (an error the host's listener turned
    // into an exception, memory exhaustion) ends the transform as usual.
    try {
      document =
          m_executionContext.parseXML(m_executionContext.getMemoryManager(), url, noBase, &handler);
    } catch (const tovra::SAXException &) {
      return nullptr;
    } catch (const tovra::XMLException &) {
      return nullptr;
    }
    if (document != nullptr) {
      m_executionContext.setSourceDocument(url, document);
    }
    return document;
  }

  void couldNotLoad(const KestroDOMString &reference, const KestroDOMString &base) {
    KestroDOMString message(m_executionContext.getMemoryManager());
    if (base.empty()) {
      KestroMessageLoader::getMessage(message, KestroMessages::DocumentCouldNotBeLoaded_1Param,
                                      reference);
    } else {
      KestroMessageLoader::getMessage(
          message, KestroMessages::DocumentCouldNotBeLoadedWithBase_2Param, reference, base);
    }
    m_executionContext.problem(Problems::eXSLPROCESSOR, Problems::eWARNING, message, m_locator,
                               m_context);
  }

  void add(KestroNode *node) {
    if (m_seen.insert(node).second) {
      m_nodes.push_back(node);
    }
  }

  XPathExecutionContext &m_executionContext;
  KestroNode *m_context;
  const Locator *m_locator;
  std::vector<KestroNode *> m_nodes;
  std::unordered_set<const KestroNode *> m_seen;
};

// The URI of the stylesheet module that holds the call. Modules read by xsl:include
// share their includer's prefix resolver, so the call's own location (which names the
// file the expression was read from) comes first.
KestroDOMString moduleURI(const XPathExecutionContext &executionContext, const Locator *locator) {
  MemoryManager &manager = executionContext.getMemoryManager();
  if (locator != nullptr && locator->getSystemId() != nullptr && locator->getSystemId()[0] != 0) {
    return KestroDOMString(locator->getSystemId(), manager);
  }
  const PrefixResolver *resolver = executionContext.getPrefixResolver();
  return resolver == nullptr ? KestroDOMString(manager)
                             : KestroDOMString(resolver->getURI(), manager);
}

const KestroDOMString &baseOfNode(const XPathExecutionContext &executionContext,
                                  const KestroNode &node) {
  return executionContext.findURIFromDoc(documentOf(node));
}

enum class SecondArgument { eNone, eEmpty, eGiven };

XObjectPtr collect(XPathExecutionContext &executionContext, KestroNode *context,
                   const XObject &argument, SecondArgument second, const KestroDOMString &fixedBase,
                   const Locator *locator) {
  MemoryManager &manager = executionContext.getMemoryManager();
  DocumentCollector collector(executionContext, context, locator);
  const KestroDOMString none(manager);
  const bool nodeSet = isNodeSet(argument);
  const NodeRefListBase *nodes = nodeSet ? &argument.nodeset() : nullptr;
  const NodeRefListBase::size_type count = nodeSet ? nodes->getLength() : 1;

  XPathExecutionContext::GetCachedString textGuard(executionContext);
  KestroDOMString &text = textGuard.get();
  for (NodeRefListBase::size_type index = 0; index < count; ++index) {
    const KestroNode *node = nodeSet ? nodes->item(index) : nullptr;
    text.clear();
    if (node != nullptr) {
      DOMServices::getNodeData(*node, text);
    } else {
      argument.str(executionContext, text);
    }
    const KestroDOMString *base = &fixedBase;
    if (text.empty()) {
      if (count != 1 || second != SecondArgument::eNone) {
        continue;
      }
      // document(''): the stylesheet module that holds the call.
      text.assign(moduleURI(executionContext, locator));
      if (text.empty()) {
        collector.warn(KestroMessages::DocumentCouldNotBeLoaded_1Param, text, none);
        continue;
      }
      base = &none;
    } else if (tovra::XMLURL::schemeLength(text.c_str()) != 0) {
      base = &none;
    } else if (second == SecondArgument::eEmpty) {
      KestroDOMString message(manager);
      KestroMessageLoader::getMessage(message,
                                      KestroMessages::CannotResolveRelativeURIEmptyNodeSet);
      executionContext.problem(Problems::eXSLPROCESSOR, Problems::eWARNING, message, locator,
                               context);
      continue;
    } else if (second == SecondArgument::eNone && node != nullptr) {
      base = &baseOfNode(executionContext, *node);
    }
    collector.load(text, *base);
  }
  return collector.result();
}

} // namespace

XObjectPtr FunctionDocument::execute(XPathExecutionContext &executionContext, KestroNode *context,
                                     XObjectPtr arg1, const Locator *locator) const {
  const KestroDOMString base = isNodeSet(*arg1)
                                   ? KestroDOMString(executionContext.getMemoryManager())
                                   : moduleURI(executionContext, locator);
  return collect(executionContext, context, *arg1, SecondArgument::eNone, base, locator);
}

XObjectPtr FunctionDocument::execute(XPathExecutionContext &executionContext, KestroNode *context,
                                     XObjectPtr arg1, XObjectPtr arg2,
                                     const Locator *locator) const {
  MemoryManager &manager = executionContext.getMemoryManager();
  if (context == nullptr) {
    KestroDOMString message(manager);
    KestroMessageLoader::getMessage(
        message, KestroMessages::FunctionRequiresNonNullContextNode_1Param, u"document()");
    executionContext.problem(Problems::eXSLPROCESSOR, Problems::eERROR, message, locator, context);
    return XObjectPtr();
  }
  if (!isNodeSet(*arg2)) {
    KestroDOMString message(manager);
    KestroMessageLoader::getMessage(message, KestroMessages::SecondArgumentMustBeNodeSet_1Param,
                                    u"document()");
    executionContext.problem(Problems::eXSLPROCESSOR, Problems::eERROR, message, locator, context);
    return XObjectPtr();
  }
  const NodeRefListBase &baseNodes = arg2->nodeset();
  if (baseNodes.getLength() == 0) {
    const KestroDOMString none(manager);
    return collect(executionContext, context, *arg1, SecondArgument::eEmpty, none, locator);
  }
  const KestroDOMString &base = baseOfNode(executionContext, *baseNodes.item(0));
  return collect(executionContext, context, *arg1, SecondArgument::eGiven, base, locator);
}

Function *FunctionDocument::clone(MemoryManager &manager) const { return cloneAs(*this, manager); }

const KestroDOMString &FunctionDocument::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::FunctionAcceptsOneOrTwoArguments_1Param, u"document()");
}

} // namespace kestro
