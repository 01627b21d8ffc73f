/*
 * Drives a transform: it obtains the source tree, compiles a stylesheet or takes over a ready one,
 * runs it, and turns the result events that come back into calls on an output listener. A start
 * tag is held in the top output context while its attributes and namespace declarations gather,
 * and a following event flushes it. Output contexts are stacked, so content can be diverted to
 * another listener for a while. The copying methods feed source nodes and values into the same
 * event methods. Call initialize() before use and terminate() at the end; reset() clears the state
 * between runs.
 */
#include "kestro/engine/XSLTEngineImpl.hpp"

#include "kestro/dom/DOMServices.hpp"
#include "kestro/dom/DOMSupport.hpp"
#include "kestro/xpath/XObjectFactory.hpp"
#include "kestro/dom/KestroAttr.hpp"
#include "kestro/dom/KestroCharacterData.hpp"
#include "kestro/dom/KestroDocument.hpp"
#include "kestro/dom/KestroDocumentFragment.hpp"
#include "kestro/dom/KestroElement.hpp"
#include "kestro/dom/KestroNamedNodeMap.hpp"
#include "kestro/dom/KestroProcessingInstruction.hpp"
#include "kestro/dom/KestroSourceTreeDocument.hpp"
#include "kestro/dom/KestroText.hpp"
#include "kestro/engine/FunctionCurrent.hpp"
#include "kestro/engine/FunctionDocument.hpp"
#include "kestro/engine/FunctionElementAvailable.hpp"
#include "kestro/engine/FunctionFormatNumber.hpp"
#include "kestro/engine/FunctionFunctionAvailable.hpp"
#include "kestro/engine/FunctionGenerateID.hpp"
#include "kestro/engine/FunctionKey.hpp"
#include "kestro/engine/FunctionSystemProperty.hpp"
#include "kestro/engine/FunctionUnparsedEntityURI.hpp"
#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/engine/GenerateEvent.hpp"
#include "kestro/engine/SelectionEvent.hpp"
#include "kestro/engine/TracerEvent.hpp"
#include "kestro/engine/TraceListener.hpp"
#include "kestro/engine/XResultTreeFrag.hpp"
#include "kestro/engine/XSLTInputSource.hpp"
#include "kestro/engine/XSLTResultTarget.hpp"
#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/foundation/XSLTProcessorException.hpp"
#include "kestro/parser/XMLParserLiaison.hpp"
#include "kestro/serializer/FormatterListener.hpp"
#include "kestro/serializer/FormatterToHTML.hpp"
#include "kestro/serializer/FormatterTreeWalker.hpp"
#include "kestro/serializer/PrintWriter.hpp"
#include "kestro/stylesheet/ElemTemplateElement.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"
#include "kestro/stylesheet/StylesheetHandler.hpp"
#include "kestro/stylesheet/StylesheetRoot.hpp"
#include "kestro/xpath/KestroQName.hpp"
#include "kestro/xpath/NodeRefListBase.hpp"
#include "kestro/xpath/XObject.hpp"
#include "kestro/xpath/XPath.hpp"
#include "kestro/xpath/XPathConstructionContextDefault.hpp"
#include "kestro/xpath/XPathEnvSupport.hpp"
#include "kestro/xpath/XPathFactory.hpp"
#include "kestro/xpath/XPathProcessorImpl.hpp"

#include <algorithm>

namespace kestro {

namespace {

const KestroDOMChar s_xslNamespace[] = u"http://www.w3.org/1999/XSL/Transform";
const KestroDOMChar s_kestroNamespace[] = u"http://kestro.dev/kestro";

// Set between initialize() and terminate(). While they are null, the two URL getters answer from
// static strings of their own.
KestroDOMString *s_xslNamespaceString = nullptr;
KestroDOMString *s_kestroNamespaceString = nullptr;

// Folds only `text`, so `lower` must be lower case already and end in a zero unit.
bool equalsIgnoringASCIICase(const KestroDOMString &text, const char16_t *lower) {
  KestroDOMString::size_type i = 0;
  for (; i < text.length() && lower[i] != 0; ++i) {
    KestroDOMChar c = text[i];
    if (c >= u'A' && c <= u'Z') {
      c = static_cast<KestroDOMChar>(c - u'A' + u'a');
    }
    if (c != lower[i]) {
      return false;
    }
  }
  // Both strings must end together. "HTM" against "html" stops at i = 3 with 'l' still to come, so
  // the answer is false.
  return i == text.length() && lower[i] == 0;
}

bool isXMLNSName(const KestroDOMString &name) {
  // Asked for every attribute of every copied element: the length decides first.
  const KestroDOMString::size_type length = name.length();
  // "xmlns" has 5 units and the shortest prefixed form, such as "xmlns:a", has 7. A bare "xmlns:"
  // of 6 units is refused, so callers may take the prefix from offset 6 and find it non-empty.
  if (length != 5 && length < 7) {
    return false;
  }
  const KestroDOMChar *const text = name.c_str();
  if (text[0] != u'x' || text[1] != u'm' || text[2] != u'l' || text[3] != u'n' ||
      text[4] != u's') {
    return false;
  }
  return length == 5 || text[5] == u':';
}

// Gives the part before the first colon: "a:b" yields "a". A name without a colon, or one that
// starts with it, yields an empty string.
KestroDOMString prefixOf(const KestroDOMString &name) {
  KestroDOMString result(name.getMemoryManager());
  for (KestroDOMString::size_type i = 0; i < name.length(); ++i) {
    if (name[i] == u':') {
      result.assign(name.c_str(), i);
      break;
    }
  }
  return result;
}

// Passes a walked element's events on, giving the first start tag the namespace
// declarations in scope above that element: a stylesheet embedded in a larger
// document may rely on declarations of its ancestors.
class InScopeNamespacesAdapter : public FormatterListener {
public:
  // Collects from the parent upwards, nearest ancestor first, so the first declaration met for a
  // name hides the outer ones. The element's own attributes are left out, because they arrive with
  // its start tag.
  InScopeNamespacesAdapter(FormatterListener &target, const KestroNode &element,
                           MemoryManager &manager)
      : FormatterListener(OUTPUT_METHOD_NONE), m_target(target), m_inherited(manager),
        m_attributes(manager) {
    std::vector<KestroDOMString> seen;
    for (const KestroNode *node = element.getParentNode();
         node != nullptr && node->getNodeType() == KestroNode::ELEMENT_NODE;
         node = node->getParentNode()) {
      const KestroNamedNodeMap *attributes = node->getAttributes();
      for (KestroNamedNodeMap::size_type i = 0;
           attributes != nullptr && i < attributes->getLength(); ++i) {
        const KestroNode *attribute = attributes->item(i);
        const KestroDOMString &name = attribute->getNodeName();
        if (isXMLNSName(name) && std::find(seen.begin(), seen.end(), name) == seen.end()) {
          seen.push_back(name);
          m_inherited.addAttribute(name, attribute->getNodeValue());
        }
      }
    }
  }
  void characters(const KestroDOMChar *const chars, const size_type length) override {
    m_target.characters(chars, length);
  }
  void endDocument() override { m_target.endDocument(); }
  void endElement(const KestroDOMChar *const name) override { m_target.endElement(name); }
  void ignorableWhitespace(const KestroDOMChar *const chars, const size_type length) override {
    m_target.ignorableWhitespace(chars, length);
  }
  void processingInstruction(const KestroDOMChar *const target,
                             const KestroDOMChar *const data) override {
    m_target.processingInstruction(target, data);
  }
  void resetDocument() override { m_target.resetDocument(); }
  void setDocumentLocator(const tovra::Locator *const locator) override {
    m_target.setDocumentLocator(locator);
  }
  void startDocument() override { m_target.startDocument(); }
  void startElement(const KestroDOMChar *const name, AttributeListType &attributes) override {
    if (m_first) {
      m_first = false;
      // The element's own declarations win over inherited ones of the same name.
      m_attributes.copyFrom(attributes);
      // Merged into a copy, so the caller's list stays as it was. An own xmlns="" counts as
      // present too, and keeps an inherited default namespace from coming back.
      for (tovra::XMLSize_t i = 0; i < m_inherited.getLength(); ++i) {
        if (m_attributes.indexOf(m_inherited.getName(i)) < 0) {
          const KestroDOMChar *value = m_inherited.getValue(i);
          m_attributes.addAttribute(m_inherited.getName(i), m_inherited.getType(i), value,
                                    KestroDOMString::length(value));
        }
      }
      m_target.startElement(name, m_attributes);
      return;
    }
    m_target.startElement(name, attributes);
  }
  void charactersRaw(const KestroDOMChar *const chars, const size_type length) override {
    m_target.charactersRaw(chars, length);
  }
  void comment(const KestroDOMChar *const data) override { m_target.comment(data); }
  void cdata(const KestroDOMChar *const chars, const size_type length) override {
    m_target.cdata(chars, length);
  }
  void entityReference(const KestroDOMChar *const name) override {
    m_target.entityReference(name);
  }

private:
  FormatterListener &m_target;
  ResultAttributeList m_inherited;
  ResultAttributeList m_attributes;
  bool m_first = true;
};

} // namespace

// Allocates the two strings that terminate() deletes, so each call needs its counterpart there.
void XSLTEngineImpl::initialize(MemoryManager &manager) {
  s_xslNamespaceString = new KestroDOMString(s_xslNamespace, manager);
  s_kestroNamespaceString = new KestroDOMString(s_kestroNamespace, manager);
  installFunctions(manager);
}

// Adds the functions XSLT defines on top of the XPath core library. The names must stay in step
// with uninstallFunctions(), or a function would remain installed after terminate().
void XSLTEngineImpl::installFunctions(MemoryManager &) {
  XPath::installFunction(u"current", FunctionCurrent());
  XPath::installFunction(u"document", FunctionDocument());
  XPath::installFunction(u"element-available", FunctionElementAvailable());
  XPath::installFunction(u"function-available", FunctionFunctionAvailable());
  XPath::installFunction(u"format-number", FunctionFormatNumber());
  XPath::installFunction(u"generate-id", FunctionGenerateID());
  XPath::installFunction(u"key", FunctionKey());
  XPath::installFunction(u"system-property", FunctionSystemProperty());
  XPath::installFunction(u"unparsed-entity-uri", FunctionUnparsedEntityURI());
}

void XSLTEngineImpl::uninstallFunctions() {
  XPath::uninstallFunction(u"current");
  XPath::uninstallFunction(u"document");
  XPath::uninstallFunction(u"element-available");
  XPath::uninstallFunction(u"function-available");
  XPath::uninstallFunction(u"format-number");
  XPath::uninstallFunction(u"generate-id");
  XPath::uninstallFunction(u"key");
  XPath::uninstallFunction(u"system-property");
  XPath::uninstallFunction(u"unparsed-entity-uri");
}

void XSLTEngineImpl::terminate() {
  uninstallFunctions();
  // References handed out earlier by the URL getters may point at these strings and must not be
  // used from here on. Nulling the pointers sends later calls to the fallback strings.
  delete s_xslNamespaceString;
  delete s_kestroNamespaceString;
  s_xslNamespaceString = nullptr;
  s_kestroNamespaceString = nullptr;
}

const KestroDOMString &XSLTEngineImpl::getXSLNameSpaceURL() {
  static const KestroDOMString s_fallback(s_xslNamespace);
  return s_xslNamespaceString == nullptr ? s_fallback : *s_xslNamespaceString;
}

const KestroDOMString &XSLTEngineImpl::getKestroXSLNameSpaceURL() {
  static const KestroDOMString s_fallback(s_kestroNamespace);
  return s_kestroNamespaceString == nullptr ? s_fallback : *s_kestroNamespaceString;
}

XSLTEngineImpl::XSLTEngineImpl(MemoryManager &manager, XMLParserLiaison &parserLiaison,
                               XPathEnvSupport &envSupport, DOMSupport &domSupport,
                               XObjectFactory &xobjectFactory, XPathFactory &xpathFactory)
    : m_memoryManager(manager), m_parserLiaison(parserLiaison), m_envSupport(envSupport),
      m_domSupport(domSupport), m_xobjectFactory(xobjectFactory), m_xpathFactory(xpathFactory),
      m_xpathProcessor(std::make_unique<XPathProcessorImpl>(manager)),
      m_xpathConstructionContext(std::make_unique<XPathConstructionContextDefault>(manager)),
      m_defaultProblemListener(manager), m_problemListener(&m_defaultProblemListener),
      m_emptyString(manager), m_namespacePrefix(manager) {
  // The base context exists before a listener is known; setFormatterListener() supplies that
  // later, and until then result events reach nobody.
  m_outputContexts.push_back(std::make_unique<OutputContext>(nullptr, manager));
}

XSLTEngineImpl::~XSLTEngineImpl() = default;

// --- problems ---------------------------------------------------------------------------------

void XSLTEngineImpl::problem(eSource source, eClassification classification,
                             const KestroDOMString &message, const KestroNode *sourceNode) {
  // Without a locator from the caller, the position is taken from the locator stack.
  problem(source, classification, message, getLocatorFromStack(), sourceNode);
}

void XSLTEngineImpl::problem(eSource source, eClassification classification,
                             const KestroDOMString &message, const Locator *locator,
                             const KestroNode *sourceNode) {
  // The listener hears of the problem before an error is thrown, so it learns of errors that a
  // caller later catches. Other classifications return normally.
  if (m_problemListener != nullptr) {
    m_problemListener->problem(source, classification, message, locator, sourceNode);
  }
  if (classification == eERROR) {
    throw XSLTProcessorException(message, m_memoryManager, locator);
  }
}

void XSLTEngineImpl::setProblemListener(ProblemListener *listener) {
  // Null brings back the built-in listener rather than silencing problems.
  m_problemListener = listener == nullptr ? &m_defaultProblemListener : listener;
}

void XSLTEngineImpl::setDiagnosticsOutput(PrintWriter *writer) { m_diagnosticsPrintWriter = writer; }

void XSLTEngineImpl::error(KestroMessages::Codes code, const KestroDOMString *text1,
                           const Locator *locator, const KestroNode *node) {
  KestroDOMString message(m_memoryManager);
  KestroMessageLoader::getMessage(message, code, text1 == nullptr ? nullptr : text1->c_str());
  // This call already throws for eERROR. The throw after it keeps the promise visible here:
  // error() does not return, and callers use pointers right after it that they tested just before.
  problem(eXSLPROCESSOR, eERROR, message, locator, node);
  throw XSLTProcessorException(message, m_memoryManager, locator);
}

void XSLTEngineImpl::warn(KestroMessages::Codes code, const KestroDOMString *text1,
                          const Locator *locator, const KestroNode *node) {
  KestroDOMString message(m_memoryManager);
  KestroMessageLoader::getMessage(message, code, text1 == nullptr ? nullptr : text1->c_str());
  problem(eXSLPROCESSOR, eWARNING, message, locator, node);
}

// --- driving a transform ----------------------------------------------------------------------

KestroNode *XSLTEngineImpl::getSourceTreeFromInput(const XSLTInputSource &inputSource) {
  // A ready node is used as it stands, and it is not filed with m_envSupport. Otherwise the input
  // is parsed.
  if (inputSource.getNode() != nullptr) {
    return inputSource.getNode();
  }
  KestroDOMString url(m_memoryManager);
  if (inputSource.getSystemId() != nullptr) {
    url.assign(inputSource.getSystemId());
  }
  KestroDocument *document = m_parserLiaison.parseXMLStream(inputSource, url);
  // Filed under its URI, the document can later be traced back to it: getStylesheetFromPIURL()
  // asks for that URI when it has no base text.
  if (document != nullptr && !url.empty()) {
    m_envSupport.setSourceDocument(url, document);
  }
  return document;
}

void XSLTEngineImpl::process(const XSLTInputSource &sourceInput, XSLTResultTarget &resultTarget,
                             StylesheetExecutionContext &executionContext) {
  KestroNode *sourceTree = getSourceTreeFromInput(sourceInput);
  // Without a source tree the run ends quietly, before the stylesheet is looked at.
  if (sourceTree == nullptr) {
    return;
  }
  // A root already held by the engine goes before the one of the execution context.
  if (m_stylesheetRoot == nullptr) {
    m_stylesheetRoot = executionContext.getStylesheetRoot();
  }
  if (m_stylesheetRoot == nullptr) {
    error(KestroMessages::NoStylesheet);
  }
  prepareAndRun(*sourceTree, resultTarget, executionContext);
}

void XSLTEngineImpl::prepareAndRun(KestroNode &sourceTree, XSLTResultTarget &resultTarget,
                                   StylesheetExecutionContext &executionContext) {
  // Kept for cloneToResultTree(), which asks this context about whitespace stripping. The pointer
  // is borrowed, so the context must live as long as nodes are being copied.
  m_executionContext = &executionContext;
  executionContext.setStylesheetRoot(m_stylesheetRoot);
  // The engine steps in as resolver where the listener has none, and then answers from the
  // namespaces in scope in the result. A resolver set by the host is left in place.
  if (resultTarget.getFormatterListener() != nullptr &&
      resultTarget.getFormatterListener()->getPrefixResolver() == nullptr) {
    resultTarget.getFormatterListener()->setPrefixResolver(this);
  }
  // Read anew for each run, because switchToHTMLIfNeeded() may have cleared the flag during the
  // previous one.
  m_hasCDATASectionElements = m_stylesheetRoot->hasCDATASectionElements();
  // Needs m_stylesheetRoot, which resolves the prefixes in parameter names, and must come before
  // the run that reads the parameters.
  resolveTopLevelParams(executionContext);
  // Names the document whose nodes may serve as keys of the inherited declarations cache. Both
  // ends of the scope empty the cache, also when the run throws, because a node address means
  // nothing once its document may be gone.
  struct LastingDocumentScope {
    explicit LastingDocumentScope(XSLTEngineImpl &engine, const KestroNode *document)
        : m_engine(engine) {
      set(document);
    }
    ~LastingDocumentScope() { set(nullptr); }
    LastingDocumentScope(const LastingDocumentScope &) = delete;
    LastingDocumentScope &operator=(const LastingDocumentScope &) = delete;
    void set(const KestroNode *document) {
      m_engine.m_lastingDocument = document;
      m_engine.forgetInheritedDeclarations();
    }
    XSLTEngineImpl &m_engine;
  };
  // The transform may start at a node inside a document; the document that owns it is then the
  // lasting one.
  const LastingDocumentScope lasting(*this, sourceTree.getNodeType() == KestroNode::DOCUMENT_NODE
                                               ? &sourceTree
                                               : sourceTree.getOwnerDocument());
  m_stylesheetRoot->process(&sourceTree, resultTarget, executionContext);
}

void XSLTEngineImpl::process(const XSLTInputSource &sourceInput,
                             const XSLTInputSource &stylesheetInput,
                             XSLTResultTarget &resultTarget,
                             StylesheetConstructionContext &constructionContext,
                             StylesheetExecutionContext &executionContext) {
  KestroNode *sourceTree = getSourceTreeFromInput(sourceInput);
  m_stylesheetRoot = processStylesheet(stylesheetInput, constructionContext);
  // processStylesheet() gives null when the input names no stylesheet at all, while a failed
  // compilation throws. Only the first case falls back on the xml-stylesheet instruction of the
  // source.
  if (sourceTree != nullptr && m_stylesheetRoot == nullptr) {
    KestroDOMString href(m_memoryManager);
    if (findStylesheetPI(*sourceTree, href) != nullptr) {
      KestroDOMString base(m_memoryManager);
      if (sourceInput.getSystemId() != nullptr) {
        base.assign(sourceInput.getSystemId());
      }
      m_stylesheetRoot = getStylesheetFromPIURL(href, *sourceTree, base, constructionContext);
    }
  }
  // Checked before the source tree, so a missing stylesheet is reported even when there is nothing
  // to transform.
  if (m_stylesheetRoot == nullptr) {
    error(KestroMessages::FailedToProcessStylesheet, nullptr, nullptr, sourceTree);
  }
  if (sourceTree == nullptr) {
    return;
  }
  prepareAndRun(*sourceTree, resultTarget, executionContext);
}

StylesheetRoot *XSLTEngineImpl::processStylesheet(const KestroDOMString &uri,
                                                  StylesheetConstructionContext &constructionContext) {
  const XSLTInputSource input(uri, m_memoryManager);
  return processStylesheet(input, constructionContext);
}

StylesheetRoot *XSLTEngineImpl::processStylesheet(const XSLTInputSource &stylesheetInput,
                                                  StylesheetConstructionContext &constructionContext) {
  // An input with no system id, node or stream means that no stylesheet was given. Null tells the
  // caller so, and it may then look elsewhere.
  if (stylesheetInput.getSystemId() == nullptr && stylesheetInput.getNode() == nullptr &&
      stylesheetInput.getStream() == nullptr) {
    return nullptr;
  }
  StylesheetRoot *root = constructionContext.create(stylesheetInput);
  // The try block covers parsing, the error for an unsuitable node, and postConstruction().
  // Whatever throws, the unfinished root goes back to the construction context, so a caller gets
  // either a completed root or the exception.
  try {
    StylesheetHandler handler(*root, constructionContext);
    KestroNode *node = stylesheetInput.getNode();
    if (node != nullptr) {
      FormatterTreeWalker walker(handler, m_memoryManager);
      if (node->getNodeType() == KestroNode::DOCUMENT_NODE) {
        handler.startDocument();
        // The children are walked one at a time, between document events sent by hand, so the
        // handler receives a single start and end of document.
        for (KestroNode *child = node->getFirstChild(); child != nullptr;
             child = child->getNextSibling()) {
          walker.traverseSubtree(child);
        }
        handler.endDocument();
      } else if (node->getNodeType() == KestroNode::ELEMENT_NODE) {
        // The element walker has to write to the adapter and not to the handler, or the
        // declarations of the ancestors would be lost.
        InScopeNamespacesAdapter adapter(handler, *node, m_memoryManager);
        FormatterTreeWalker elementWalker(adapter, m_memoryManager);
        adapter.startDocument();
        elementWalker.traverseSubtree(node);
        adapter.endDocument();
      } else {
        error(KestroMessages::DOMCompileRequiresDocumentOrElement, nullptr,
              constructionContext.getLocatorFromStack());
      }
    } else {
      m_parserLiaison.parseXMLStream(stylesheetInput, handler, root->getBaseIdentifier());
    }
    root->postConstruction(constructionContext);
  } catch (...) {
    constructionContext.destroy(root);
    throw;
  }
  return root;
}

// Searches the direct children of `sourceTree` for a usable xml-stylesheet instruction. From
// type="text/xsl" href="a.xsl" it sets `href` to a.xsl and returns the instruction. When the
// result is null, `href` is left untouched.
KestroNode *XSLTEngineImpl::findStylesheetPI(KestroNode &sourceTree, KestroDOMString &href) const {
  // Pseudo-attributes: name, '=', then a value in matching quotes.
  for (KestroNode *child = sourceTree.getFirstChild(); child != nullptr;
       child = child->getNextSibling()) {
    if (child->getNodeType() != KestroNode::PROCESSING_INSTRUCTION_NODE ||
        child->getNodeName() != u"xml-stylesheet") {
      continue;
    }
    const KestroDOMString &data = child->getNodeValue();
    bool typeOK = false;
    bool sawType = false;
    KestroDOMString reference(m_memoryManager);
    bool sawHref = false;
    KestroDOMString::size_type i = 0;
    const KestroDOMString::size_type length = data.length();
    const auto isSpace = [](KestroDOMChar c) {
      return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
    };
    // A full pass reads one pseudo-attribute. Malformed data ends the loop, but what was read
    // before it still counts. Trailing blanks lead to an empty name at the end of the data, and
    // the missing '=' then stops the loop.
    while (i < length) {
      while (i < length && isSpace(data[i])) {
        ++i;
      }
      const KestroDOMString::size_type nameStart = i;
      while (i < length && !isSpace(data[i]) && data[i] != u'=') {
        ++i;
      }
      KestroDOMString name(m_memoryManager);
      name.assign(data.c_str() + nameStart, i - nameStart);
      while (i < length && isSpace(data[i])) {
        ++i;
      }
      if (i >= length || data[i] != u'=') {
        break;
      }
      ++i;
      while (i < length && isSpace(data[i])) {
        ++i;
      }
      if (i >= length || (data[i] != u'"' && data[i] != u'\'')) {
        break;
      }
      // Steps past the opening quote. The value runs to the next quote of the same kind, so "it's"
      // in double quotes keeps its apostrophe.
      const KestroDOMChar quote = data[i++];
      const KestroDOMString::size_type valueStart = i;
      while (i < length && data[i] != quote) {
        ++i;
      }
      // The closing quote is missing, so this value is dropped.
      if (i >= length) {
        break;
      }
      KestroDOMString value(m_memoryManager);
      value.assign(data.c_str() + valueStart, i - valueStart);
      ++i;
      // When a name is repeated, the later value replaces the earlier one. An empty href counts as
      // not given.
      if (name == u"type") {
        sawType = true;
        typeOK = value == u"text/xml" || value == u"text/xsl" || value == u"application/xml" ||
                 value == u"application/xml+xslt";
      } else if (name == u"href") {
        sawHref = !value.empty();
        reference = value;
      }
    }
    // An instruction with neither a type nor an href is passed over. One with type="text/css"
    // settles the search with null, even if an XSLT one follows.
    if (sawType || sawHref) {
      // The first instruction that says anything decides.
      if (typeOK && sawHref) {
        href = reference;
        return child;
      }
      return nullptr;
    }
  }
  return nullptr;
}

StylesheetRoot *XSLTEngineImpl::getStylesheetFromPIURL(
    const KestroDOMString &hrefText, KestroNode &sourceTree, const KestroDOMString &baseText,
    StylesheetConstructionContext &constructionContext) {
  KestroDOMString href(m_memoryManager);
  {
    // Trims blanks and tabs at both ends, so " #style " is still recognised as a fragment by its
    // first unit.
    KestroDOMString::size_type start = 0;
    KestroDOMString::size_type end = hrefText.length();
    while (start < end && (hrefText[start] == u' ' || hrefText[start] == u'\t')) {
      ++start;
    }
    while (end > start && (hrefText[end - 1] == u' ' || hrefText[end - 1] == u'\t')) {
      --end;
    }
    href.assign(hrefText.c_str() + start, end - start);
  }
  if (!href.empty() && href[0] != u'#') {
    KestroDOMString base(baseText);
    // Without base text, a relative href is resolved against the URI under which the source
    // document was filed.
    if (base.empty() && sourceTree.getNodeType() == KestroNode::DOCUMENT_NODE) {
      base = m_envSupport.findURIFromDoc(static_cast<const KestroDocument *>(&sourceTree));
    }
    KestroDOMString url(m_memoryManager);
    constructionContext.getURLStringFromString(href, base, url);
    return processStylesheet(url, constructionContext);
  }
  // A fragment: the element with that ID, or with an id or name attribute of that
  // value. The identifier is compared as data, never made into an expression.
  KestroDOMString fragment(m_memoryManager);
  // Drops the leading '#'. An empty href leaves the fragment empty, which skips the search and
  // ends in the error below.
  if (!href.empty()) {
    fragment.assign(href.c_str() + 1, href.length() - 1);
  }
  KestroElement *found = nullptr;
  // The search covers the whole document, even when the transform starts at a node inside it.
  KestroDocument *document = sourceTree.getNodeType() == KestroNode::DOCUMENT_NODE
                                 ? static_cast<KestroDocument *>(&sourceTree)
                                 : sourceTree.getOwnerDocument();
  if (document != nullptr && !fragment.empty()) {
    found = document->getElementById(fragment);
    if (found == nullptr) {
      const KestroDOMString idName(u"id", m_memoryManager);
      const KestroDOMString nameName(u"name", m_memoryManager);
      // Makes one full walk for "id" and then one for "name", so an id match late in the document
      // beats a name match near its start.
      for (const KestroDOMString *attributeName : {&idName, &nameName}) {
        for (KestroNode *node = document->getDocumentElement(); node != nullptr && found == nullptr;) {
          if (node->getNodeType() == KestroNode::ELEMENT_NODE) {
            const KestroNamedNodeMap *attributes = node->getAttributes();
            const KestroNode *attribute =
                attributes == nullptr ? nullptr : attributes->getNamedItem(*attributeName);
            if (attribute != nullptr && attribute->getNodeValue() == fragment) {
              found = static_cast<KestroElement *>(node);
              break;
            }
          }
          // Document order without recursion: go to the first child, else climb until a node has a
          // next sibling. Climbing past the document gives null and ends the walk.
          if (node->getFirstChild() != nullptr) {
            node = node->getFirstChild();
            continue;
          }
          while (node != nullptr && node->getNextSibling() == nullptr) {
            node = node->getParentNode();
          }
          node = node == nullptr ? nullptr : node->getNextSibling();
        }
        if (found != nullptr) {
          break;
        }
      }
    }
  }
  // error() throws, so `found` is not null below.
  if (found == nullptr) {
    error(KestroMessages::FragmentNotFound_1Param, &fragment);
  }
  // Passing the element as a node makes processStylesheet() compile it as an embedded stylesheet,
  // with the declarations of its ancestors added.
  const XSLTInputSource input(static_cast<KestroNode *>(found), m_memoryManager);
  return processStylesheet(input, constructionContext);
}

// Drops what a run leaves behind. Parameters set through setStylesheetParam(), the trace listeners
// and the problem listener stay for the next run.
void XSLTEngineImpl::reset() {
  m_topLevelParams.clear();
  m_locatorStack.clear();
  m_cdataStack.clear();
  m_stylesheetRoot = nullptr;
  // The base context may point at m_htmlListener, so the contexts go before that listener is
  // destroyed further down.
  m_outputContexts.clear();
  m_outputContexts.push_back(std::make_unique<OutputContext>(nullptr, m_memoryManager));
  // Must agree with the single context just created, or the engine would index past the vector or
  // reuse the wrong context.
  m_outputDepth = 1;
  m_envSupport.reset();
  m_xpathFactory.reset();
  m_xobjectFactory.reset();
  m_domSupport.reset();
  m_resultNamespaces.clear();
  m_hasCDATASectionElements = false;
  m_htmlSwitchDone = false;
  m_htmlListener.reset();
  m_xpathConstructionContext->reset();
}

void XSLTEngineImpl::resolveTopLevelParams(StylesheetExecutionContext &) {
  // The list is rebuilt from m_stylesheetParams for each run, so entries do not pile up over
  // repeated runs.
  m_topLevelParams.clear();
  for (const auto &entry : m_stylesheetParams) {
    const KestroDOMString name(entry.first.c_str(), m_memoryManager,
                               static_cast<KestroDOMString::size_type>(entry.first.size()));
    // The stylesheet root serves as resolver: a prefix in a host's parameter name means what it
    // means in the stylesheet.
    const KestroQNameByValue qname(name, m_memoryManager, m_stylesheetRoot);
    // If both an expression and a value were set under one name, the non-empty expression is used.
    if (!entry.second.first.empty()) {
      m_topLevelParams.emplace_back(qname, entry.second.first, m_memoryManager);
    } else {
      m_topLevelParams.emplace_back(qname, entry.second.second, m_memoryManager);
    }
  }
}

// Appends a prefix that is not bound in the result. With the counter at 3 and ns3 bound, it
// appends ns4 and leaves the counter at 5. The counter does not go back, so a generated prefix is
// not handed out again after its scope closes.
void XSLTEngineImpl::getUniqueNamespaceValue(KestroDOMString &result) {
  KestroDOMString candidate(m_memoryManager);
  do {
    candidate.assign(u"ns");
    const std::string number = std::to_string(m_uniqueNSValue++);
    candidate.append(number.c_str());
  } while (getResultNamespaceForPrefix(candidate) != nullptr);
  result.append(candidate);
}

void XSLTEngineImpl::setStylesheetParam(const KestroDOMString &name,
                                        const KestroDOMString &expression) {
  m_stylesheetParams[std::u16string(name.c_str(), name.length())].first = expression;
}

void XSLTEngineImpl::setStylesheetParam(const KestroDOMString &name, XObjectPtr value) {
  m_stylesheetParams[std::u16string(name.c_str(), name.length())].second = value;
}

FormatterListener *XSLTEngineImpl::getFormatterListener() const { return top().m_flistener; }

// Pending output meant for the former listener is discarded, not flushed, so change listeners
// between documents. The HTML decision is open again, since it depends on the listener.
void XSLTEngineImpl::setFormatterListener(FormatterListener *listener) {
  OutputContext &context = top();
  context.m_flistener = listener;
  context.m_pendingName = nullptr;
  context.m_pendingAttributes.clear();
  context.m_hasPendingStartDocument = false;
  context.m_mustFlushPendingStartDocument = false;
  m_htmlSwitchDone = false;
}

void XSLTEngineImpl::addTraceListener(TraceListener *listener) {
  if (listener != nullptr) {
    m_traceListeners.push_back(listener);
  }
  // Kept equal to "there are listeners", so the event methods test one flag instead of the list.
  // Listeners are not owned and must stay alive until removed.
  m_tracing = !m_traceListeners.empty();
}

void XSLTEngineImpl::fireTraceEvent(const TracerEvent &event) const {
  // Listeners are told in the order they were added. A listener must not add or remove listeners
  // from inside the call, because that would invalidate this loop.
  for (TraceListener *listener : m_traceListeners) {
    listener->trace(event);
  }
}

void XSLTEngineImpl::fireSelectEvent(const SelectionEvent &event) const {
  for (TraceListener *listener : m_traceListeners) {
    listener->selected(event);
  }
}

void XSLTEngineImpl::fireGenerateEvent(const GenerateEvent &event) const {
  for (TraceListener *listener : m_traceListeners) {
    listener->generated(event);
  }
}

// Writes one line to the diagnostics writer, if one is set. Three nodes selected by "item" in mode
// "toc" give "xsl:apply-templates: item, 3 selected, mode = {}toc", with the mode's namespace
// between the braces.
void XSLTEngineImpl::traceSelect(StylesheetExecutionContext &executionContext,
                                 const ElemTemplateElement &element,
                                 const NodeRefListBase &nodeList, const XPath *xpath) const {
  if (m_diagnosticsPrintWriter == nullptr) {
    return;
  }
  KestroDOMString line(element.getElementName(), m_memoryManager);
  line.append(u": ");
  if (xpath != nullptr) {
    line.append(xpath->getExpression().getCurrentPattern());
    line.append(u", ");
  } else {
    line.append(u"*|text(), (default select), ");
  }
  NumberToDOMString(static_cast<unsigned long long>(nodeList.getLength()), line);
  line.append(u" selected");
  const KestroQName *const mode = executionContext.getCurrentMode();
  if (mode != nullptr && !mode->isEmpty()) {
    line.append(u", mode = {");
    line.append(mode->getNamespace());
    line.append(u"}");
    line.append(mode->getLocalPart());
  }
  m_diagnosticsPrintWriter->println(line);
}

void XSLTEngineImpl::removeTraceListener(TraceListener *listener) {
  // Removes every entry of this listener, so one that was added twice is gone after a single call.
  m_traceListeners.erase(std::remove(m_traceListeners.begin(), m_traceListeners.end(), listener),
                         m_traceListeners.end());
  m_tracing = !m_traceListeners.empty();
}

const KestroDOMString *XSLTEngineImpl::getNamespaceForPrefix(const KestroDOMString &prefix) const {
  // As a prefix resolver the engine answers for the result being written, not for the stylesheet.
  return getResultNamespaceForPrefix(prefix);
}

const KestroDOMString &XSLTEngineImpl::getURI() const { return m_emptyString; }

// --- output contexts ----------------------------------------------------------------------------

void XSLTEngineImpl::pushOutputContext(FormatterListener *listener) {
  // Contexts above m_outputDepth are left over from earlier pops and are used again. At depth 1
  // with two contexts stored, the one at index 1 is reset and becomes the top; a new one is made
  // when none is left.
  if (m_outputDepth < m_outputContexts.size()) {
    m_outputContexts[m_outputDepth]->reuse(listener);
  } else {
    m_outputContexts.push_back(std::make_unique<OutputContext>(listener, m_memoryManager));
  }
  ++m_outputDepth;
}

void XSLTEngineImpl::popOutputContext() {
  // The base context stays, and a pop too many has no effect.
  if (m_outputDepth > 1) {
    --m_outputDepth;
    // Nothing may reach the listener through a context no longer in use.
    m_outputContexts[m_outputDepth]->m_flistener = nullptr;
  }
}

// --- result events ------------------------------------------------------------------------------

void XSLTEngineImpl::startDocument() {
  OutputContext &context = top();
  // The start of a document takes two calls. The first, from the producer, just records it. The
  // second comes from flushPendingEvents() once m_mustFlushPendingStartDocument is set, and tells
  // the listener. The delay leaves time to see the first element, which may turn the output into
  // HTML.
  if (!context.m_hasPendingStartDocument) {
    // Balanced by the popContext() in endDocument().
    context.m_namespaces.pushContext();
    context.m_hasPendingStartDocument = true;
    context.m_mustFlushPendingStartDocument = false;
    if (m_hasCDATASectionElements) {
      // The bottom entry stands for the document itself: text outside an element is not written as
      // CDATA. endDocument() removes it.
      m_cdataStack.push_back(false);
    }
    return;
  }
  if (context.m_mustFlushPendingStartDocument) {
    // Cleared first, so a later flush does not announce the document again.
    context.m_hasPendingStartDocument = false;
    if (context.m_flistener != nullptr) {
      context.m_flistener->startDocument();
    }
    if (m_tracing) {
      fireResultEvent(GenerateEvent::EVENTTYPE_STARTDOCUMENT);
    }
  }
}

void XSLTEngineImpl::switchToHTMLIfNeeded() {
  OutputContext &context = top();
  // XSLT 1.0 makes html the default output method when the first element is html, in whatever
  // case, and in no namespace. The whole name is compared, so "HTML" qualifies and "h:html" does
  // not. Diverted output and a stylesheet that states a method are left alone. The caller must
  // have a pending name, as it is dereferenced here.
  if (m_htmlSwitchDone || m_outputDepth != 1 || m_stylesheetRoot == nullptr ||
      m_stylesheetRoot->getOutputSettings().hasMethod ||
      !equalsIgnoringASCIICase(*context.m_pendingName, u"html") ||
      context.m_pendingAttributes.indexOf(u"xmlns") >= 0) {
    return;
  }
  // Set before the checks below, so the decision is made once per listener, whichever way it
  // falls.
  m_htmlSwitchDone = true;
  FormatterListener *current = context.m_flistener;
  if (current == nullptr || current->getOutputFormat() != FormatterListener::OUTPUT_METHOD_XML) {
    return;
  }
  // The HTML formatter writes to the writer of the listener it replaces. A listener without one
  // keeps receiving the events as XML.
  if (current->getWriter() == nullptr) {
    warn(KestroMessages::HTMLOutputNotSupported);
    return;
  }
  const int indent = current->getIndent() > 0 ? current->getIndent() : 0;
  m_htmlListener = std::make_unique<FormatterToHTML>(
      *current->getWriter(), current->getEncoding(), current->getMediaType(),
      current->getDoctypeSystem(), current->getDoctypePublic(),
      m_stylesheetRoot->getHTMLOutputIndent(), indent, true, false, m_memoryManager);
  m_htmlListener->setPrefixResolver(this);
  // The former listener has not yet been told of the document, so it can be replaced without
  // leaving an unfinished one there.
  context.m_flistener = m_htmlListener.get();
  // An HTML result has no CDATA sections.
  m_hasCDATASectionElements = false;
}

void XSLTEngineImpl::flushPendingEvents() {
  OutputContext &context = top();
  // The HTML decision comes before startDocument(), because it may replace the listener that has
  // to receive that event.
  if (context.m_hasPendingStartDocument && context.m_pendingName != nullptr) {
    switchToHTMLIfNeeded();
  }
  // A start of document without an element may stay pending; m_mustFlushPendingStartDocument says
  // when it has to go out.
  if (context.m_hasPendingStartDocument && context.m_mustFlushPendingStartDocument) {
    startDocument();
  }
  if (context.m_pendingName != nullptr && context.m_mustFlushPendingStartDocument) {
    const KestroDOMString &name = *context.m_pendingName;
    if (m_hasCDATASectionElements) {
      // Worked out at flush time, not in startElement(), because the declarations added to the tag
      // in between decide which namespace its prefix names. endElement() pops the entry.
      m_cdataStack.push_back(isCDataResultElem(name));
    }
    if (context.m_flistener != nullptr) {
      context.m_flistener->startElement(name.c_str(), context.m_pendingAttributes);
    }
    if (m_tracing) {
      fireResultEvent(GenerateEvent::EVENTTYPE_STARTELEMENT, name, context.m_pendingAttributes);
    }
    // Cleared after both the listener and the trace event have used them. `name` refers to the
    // string m_pendingName points at, so it is not used past this point either.
    context.m_pendingAttributes.clear();
    context.m_pendingName = nullptr;
  }
}

bool XSLTEngineImpl::isCDataResultElem(const KestroDOMString &name) {
  // CDATA sections apply to the main output; text for a diverted context is passed on plain.
  if (m_outputDepth != 1 || m_stylesheetRoot == nullptr) {
    return false;
  }
  const KestroDOMString prefix = prefixOf(name);
  KestroDOMString local(m_memoryManager);
  // Splits "p:code" into "p" and "code" by skipping the prefix and its colon. A name without a
  // prefix is taken whole.
  local.assign(name.c_str() + (prefix.empty() ? 0 : prefix.length() + 1),
               name.length() - (prefix.empty() ? 0 : prefix.length() + 1));
  const KestroDOMString *uri = nullptr;
  if (prefix == u"xml") {
    uri = &KestroQName::getXMLNamespaceURI();
  } else {
    uri = getResultNamespaceForPrefix(prefix);
    // An unprefixed name without a default namespace is in no namespace, which is fine. A prefix
    // that nothing binds is an error.
    if (uri == nullptr && !prefix.empty()) {
      error(KestroMessages::PrefixNotDeclared_1Param, &prefix);
    }
  }
  return m_stylesheetRoot->isCDATASectionElementName(uri == nullptr ? m_emptyString : *uri, local);
}

void XSLTEngineImpl::startElement(const KestroDOMString &name) {
  // The previous tag has to be flushed before pushContext(), since its own prefixes are looked up
  // in the namespace context that is still on top.
  flushPending();
  OutputContext &context = top();
  context.m_namespaces.pushContext();
  // Copied, so the caller's string need not outlive this call.
  context.m_pendingElementName = name;
  context.m_pendingName = &context.m_pendingElementName;
  context.m_mustFlushPendingStartDocument = true;
}

void XSLTEngineImpl::startElementWithLastingName(const KestroDOMString &name) {
  flushPending();
  OutputContext &context = top();
  context.m_namespaces.pushContext();
  // Keeps just a pointer: `name` must stay alive and unchanged until the tag is flushed.
  context.m_pendingName = &name;
  context.m_mustFlushPendingStartDocument = true;
}

void XSLTEngineImpl::endElement(const KestroDOMString &name) {
  // An element without content still has its start tag pending here, and that must go out before
  // the end tag.
  flushPending();
  OutputContext &context = top();
  if (context.m_flistener != nullptr) {
    context.m_flistener->endElement(name.c_str());
  }
  if (m_tracing) {
    fireResultEvent(GenerateEvent::EVENTTYPE_ENDELEMENT, name, context.m_pendingAttributes);
  }
  // Popped after the listener call, so a listener that resolves prefixes through the engine can
  // still see the element's declarations.
  context.m_namespaces.popContext();
  if (m_hasCDATASectionElements && !m_cdataStack.empty()) {
    m_cdataStack.pop_back();
  }
}

void XSLTEngineImpl::endDocument() {
  OutputContext &context = top();
  // Forces out a start of document that is still waiting, so the listener gets startDocument()
  // before endDocument() even for an empty result.
  context.m_mustFlushPendingStartDocument = true;
  flushPending();
  if (context.m_flistener != nullptr) {
    context.m_flistener->endDocument();
  }
  if (m_tracing) {
    fireResultEvent(GenerateEvent::EVENTTYPE_ENDDOCUMENT);
  }
  if (m_hasCDATASectionElements && !m_cdataStack.empty()) {
    m_cdataStack.pop_back();
  }
  context.m_namespaces.popContext();
}

bool XSLTEngineImpl::isElementPending() const { return top().m_pendingName != nullptr; }

const KestroDOMString &XSLTEngineImpl::getPendingElementName() const {
  const KestroDOMString *const name = top().m_pendingName;
  return name != nullptr ? *name : m_emptyString;
}

const ResultAttributeList &XSLTEngineImpl::getPendingAttributes() const {
  return top().m_pendingAttributes;
}

void XSLTEngineImpl::addResultNamespaceDecl(const KestroDOMString &prefix,
                                            const KestroDOMString &uri) {
  top().m_namespaces.addDeclaration(prefix, uri);
}

const KestroDOMString *
XSLTEngineImpl::getResultNamespaceForPrefix(const KestroDOMString &prefix) const {
  // The xml prefix is bound by definition and needs no declaration. An unbound prefix is left to
  // the namespace stack to answer.
  if (prefix == u"xml") {
    return &KestroQName::getXMLNamespaceURI();
  }
  return top().m_namespaces.getNamespaceForPrefix(prefix);
}

const KestroDOMString *XSLTEngineImpl::getResultPrefixForNamespace(const KestroDOMString &uri) const {
  return top().m_namespaces.getPrefixForNamespace(uri);
}

// Tells whether the pending tag depends on the prefix: in its element name, in an attribute name,
// or through a declaration of it.
bool XSLTEngineImpl::isPendingResultPrefix(const KestroDOMString &prefix) const {
  const OutputContext &context = top();
  const auto hasPrefix = [&prefix](const KestroDOMChar *name) {
    // For the prefix "a", "a:x" matches, while "ab:x" fails because 'b' stands where the colon
    // should. A shorter name fails at its terminating zero, so the loop does not read beyond it.
    const KestroDOMString::size_type length = prefix.length();
    for (KestroDOMString::size_type i = 0; i < length; ++i) {
      if (name[i] != prefix[i]) {
        return false;
      }
    }
    return name[length] == u':';
  };
  if (context.m_pendingName != nullptr && hasPrefix(context.m_pendingName->c_str())) {
    return true;
  }
  KestroDOMString declaration(u"xmlns:", m_memoryManager);
  declaration.append(prefix);
  const ResultAttributeList &attributes = context.m_pendingAttributes;
  for (tovra::XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    if (hasPrefix(attributes.getName(i)) || declaration == attributes.getName(i)) {
      return true;
    }
  }
  return false;
}

void XSLTEngineImpl::addResultAttribute(const KestroDOMString &name, const KestroDOMString &value,
                                        bool isCopy, const Locator *locator) {
  // The work is done by the overload below, which takes units and a length.
  addResultAttribute(name, value.c_str(), value.length(), isCopy, locator);
}

void XSLTEngineImpl::addResultAttribute(const KestroDOMString &name, const KestroDOMChar *value,
                                        KestroDOMString::size_type length, bool isCopy,
                                        const Locator *locator) {
  // Expects the start tag to be pending still, because the attribute joins the pending list. A
  // declaration is checked against the namespaces in scope first, and one that changes nothing is
  // dropped.
  OutputContext &context = top();
  if (!isXMLNSName(name)) {
    // Most attributes declare nothing: no namespace bookkeeping to do.
    context.m_pendingAttributes.addAttribute(name, value, length);
    return;
  }
  // The xml prefix is bound by definition, so declaring it again would add nothing.
  if (name == u"xmlns:xml") {
    return;
  }
  KestroNamespacesStack &namespaces = context.m_namespaces;
  if (name == u"xmlns") {
    const KestroDOMString empty(m_memoryManager);
    const KestroDOMString *current = namespaces.getNamespaceForPrefix(empty);
    const KestroDOMString uri(value, m_memoryManager, length);
    if (!uri.empty()) {
      if (current != nullptr && *current == uri) {
        return;
      }
      // On a copy, a second and different default namespace on the same element is an error. A
      // default from an outer element may be overridden.
      if (isCopy && namespaces.prefixIsPresentLocal(empty)) {
        error(KestroMessages::DefaultNamespaceNodeExists, nullptr, locator);
      }
      namespaces.addDeclaration(empty, uri);
    } else {
      // xmlns="" serves to cancel a default namespace in scope; without one there is nothing to
      // cancel.
      if (current == nullptr || current->empty()) {
        return;
      }
      namespaces.addDeclaration(empty, uri);
    }
  } else if (isXMLNSName(name)) {
    KestroDOMString prefix(m_memoryManager);
    // Offset 6 skips "xmlns:", so "xmlns:xlink" gives "xlink".
    prefix.assign(name.c_str() + 6, name.length() - 6);
    const KestroDOMString uri(value, m_memoryManager, length);
    const KestroDOMString *bound = namespaces.getNamespaceForPrefix(prefix);
    if (bound != nullptr && *bound == uri) {
      return;
    }
    // A different binding of the prefix conflicts only on this very element.
    if (bound != nullptr && isCopy && namespaces.prefixIsPresentLocal(prefix)) {
      error(KestroMessages::NamespaceNodeExists_1Param, &prefix, locator);
    }
    namespaces.addDeclaration(prefix, uri);
  }
  // The namespace stack serves later prefix lookups and the attribute list serves the listener. A
  // declaration that reaches this line has been put in both.
  context.m_pendingAttributes.addAttribute(name, value, length);
}

void XSLTEngineImpl::copyNamespaceAttributes(const KestroNode &node) {
  // Runs for every copied element: the names seen are the attribute nodes' own strings
  // and the prefix is one reused string, so nothing is allocated here.
  std::vector<const KestroDOMString *> &seen = m_visitedNames;
  // Shared with copyNamespaceDeclaration(), which adds each name it meets. Left uncleared, names
  // from the previous element would suppress declarations of this one.
  seen.clear();
  if (node.getNodeType() != KestroNode::ELEMENT_NODE) {
    return;
  }
  const auto copyOwn = [this](const KestroNode &element) {
    const KestroNamedNodeMap *attributes = element.getAttributes();
    if (attributes == nullptr) {
      return;
    }
    const KestroNamedNodeMap::size_type count = attributes->getLength();
    for (KestroNamedNodeMap::size_type i = 0; i < count; ++i) {
      copyNamespaceDeclaration(*attributes->item(i));
    }
  };
  // The element's own declarations go first, so they win over those of its ancestors under the
  // same name.
  copyOwn(node);
  const KestroNode *element = node.getParentNode();
  if (element == nullptr || element->getNodeType() != KestroNode::ELEMENT_NODE) {
    return;
  }
  // Siblings copied one after another share everything above them: the walk from the
  // parent up is done once per parent.
  if (const InheritedDeclarations *inherited = inheritedDeclarations(*element)) {
    // The remembered list knows nothing of the element itself; copyNamespaceDeclaration() drops
    // the entries whose names the element declares on its own.
    for (const KestroNode *attribute : inherited->declarations) {
      copyNamespaceDeclaration(*attribute);
    }
    return;
  }
  // Nodes outside the lasting document are not cached, so their ancestors are walked each time.
  for (; element != nullptr && element->getNodeType() == KestroNode::ELEMENT_NODE;
       element = element->getParentNode()) {
    copyOwn(*element);
  }
}

void XSLTEngineImpl::forgetInheritedDeclarations() {
  for (InheritedDeclarations &slot : m_inheritedDeclarations) {
    // A null `of` matches no element, which is what makes the slot count as empty.
    slot.of = nullptr;
    slot.declarations.clear();
  }
}

const XSLTEngineImpl::InheritedDeclarations *
XSLTEngineImpl::inheritedDeclarations(const KestroNode &element) {
  // A remembered element was checked to be of the transformed document, whose nodes
  // live to the end: no other node can be found at its address.
  for (std::size_t i = 0; i < 2; ++i) {
    if (m_inheritedDeclarations[i].of == &element) {
      m_newestInheritedDeclarations = i;
      return &m_inheritedDeclarations[i];
    }
  }
  // Nodes of other documents may be freed during the run and their addresses used again, so they
  // are refused as keys. The caller then walks the ancestors itself.
  if (m_lastingDocument == nullptr || element.getOwnerDocument() != m_lastingDocument) {
    return nullptr;
  }
  // Overwrites the slot that was not used last: after a hit in slot 0, the new parent goes to slot
  // 1. Copying that alternates between two parents therefore finds both.
  m_newestInheritedDeclarations = 1 - m_newestInheritedDeclarations;
  InheritedDeclarations &slot = m_inheritedDeclarations[m_newestInheritedDeclarations];
  // Stays null while the slot is being filled, so an exception on the way does not leave a
  // half-filled list that looks valid.
  slot.of = nullptr;
  slot.declarations.clear();
  std::vector<const KestroDOMString *> &names = m_inheritedNames;
  names.clear();
  for (const KestroNode *e = &element; e != nullptr && e->getNodeType() == KestroNode::ELEMENT_NODE;
       e = e->getParentNode()) {
    const KestroNamedNodeMap *attributes = e->getAttributes();
    if (attributes == nullptr) {
      continue;
    }
    for (KestroNamedNodeMap::size_type i = 0; i < attributes->getLength(); ++i) {
      const KestroNode *attribute = attributes->item(i);
      const KestroDOMString &name = attribute->getNodeName();
      // The walk goes outwards, so a name met before was declared nearer and hides this one.
      if (!isXMLNSName(name) ||
          std::find_if(names.begin(), names.end(), [&name](const KestroDOMString *other) {
            return *other == name;
          }) != names.end()) {
        continue;
      }
      names.push_back(&name);
      // "xmlns:xml" has 9 units and is told by its last three. It is never copied, as the prefix
      // is bound by definition.
      if (name.length() == 9 && name[6] == u'x' && name[7] == u'm' && name[8] == u'l') {
        continue;
      }
      slot.declarations.push_back(attribute);
    }
  }
  // Set last, once the list is complete.
  slot.of = &element;
  return &slot;
}

void XSLTEngineImpl::copyNamespaceDeclaration(const KestroNode &attribute) {
  std::vector<const KestroDOMString *> &seen = m_visitedNames;
  const KestroDOMString &name = attribute.getNodeName();
  if (!isXMLNSName(name) ||
      std::find_if(seen.begin(), seen.end(), [&name](const KestroDOMString *other) {
        return *other == name;
      }) != seen.end()) {
    return;
  }
  // Recorded before the checks below: even a declaration that need not be written hides those
  // further out.
  seen.push_back(&name);
  if (name.length() == 9 && name[6] == u'x' && name[7] == u'm' && name[8] == u'l') {
    // xmlns:xml
    return;
  }
  KestroDOMString &prefix = m_namespacePrefix;
  prefix.clear();
  // A plain "xmlns" has 5 units and leaves the prefix empty, which stands for the default
  // namespace.
  if (name.length() > 5) {
    prefix.assign(name.c_str() + 6, name.length() - 6);
  }
  const KestroDOMString &uri = attribute.getNodeValue();
  KestroNamespacesStack &namespaces = top().m_namespaces;
  // The result element has already bound this prefix itself, perhaps for one of its attributes,
  // and that binding stays.
  if (namespaces.prefixIsPresentLocal(prefix)) {
    return;
  }
  const KestroDOMString *bound = namespaces.getNamespaceForPrefix(prefix);
  // Skips what the result already says. With nothing bound, xmlns="" is redundant; with a default
  // namespace in scope it differs from the bound URI and is written.
  if (bound != nullptr ? *bound == uri : uri.empty()) {
    return;
  }
  top().m_pendingAttributes.addAttribute(name.c_str(), ResultAttributeList::s_cdataString,
                                         uri.c_str(), uri.length());
  namespaces.addDeclaration(prefix, uri);
}

// Makes sure an unprefixed copied element ends up in its own namespace, whatever default is in
// scope where it lands.
void XSLTEngineImpl::checkDefaultNamespace(const KestroNode &element) {
  const KestroDOMString &own = element.getNamespaceURI();
  const KestroNamespacesStack &namespaces = top().m_namespaces;
  if (namespaces.empty() && own.empty()) {
    // Nothing is declared in the result, so no default namespace can be in the way. Asked
    // first: it settles most copies without reading the name.
    return;
  }
  const KestroDOMString &name = element.getNodeName();
  // Starts at 1 because a qualified name does not begin with a colon. A prefixed name is not
  // affected by the default namespace.
  for (KestroDOMString::size_type i = 1; i < name.length(); ++i) {
    if (name[i] == u':') {
      return;
    }
  }
  const KestroDOMString *current = namespaces.getNamespaceForPrefix(m_emptyString);
  // An element in no namespace copied below a default "u" differs, since "u" is not empty, and
  // gets xmlns="". With no default in scope and no namespace of its own, nothing is added.
  const bool differs = current == nullptr ? !own.empty() : *current != own;
  if (differs) {
    // Passed as no copy, so the duplicate check for copied declarations does not apply.
    addResultAttribute(KestroDOMString(u"xmlns", m_memoryManager), own, false);
  }
}

void XSLTEngineImpl::characters(const KestroDOMChar *text, KestroDOMString::size_type length) {
  doFlushPending();
  // Read after the flush, because the flush may have put the HTML formatter in the listener's
  // place.
  FormatterListener *listener = top().m_flistener;
  if (listener == nullptr) {
    return;
  }
  if (m_tracing) {
    // Apart, so that the usual path ends in a tail call to the listener.
    tracedCharacters(*listener, text, length);
    return;
  }
  // The top entry belongs to the innermost open element, so text in a child that is not listed is
  // written plain even inside a listed parent.
  if (m_hasCDATASectionElements && !m_cdataStack.empty() && m_cdataStack.back() &&
      m_outputDepth == 1) {
    listener->cdata(text, length);
  } else {
    listener->characters(text, length);
  }
}

void XSLTEngineImpl::tracedCharacters(FormatterListener &listener, const KestroDOMChar *text,
                                      KestroDOMString::size_type length) {
  // The same test as in characters(); change both together, or tracing would alter the output.
  const bool asCDATA = m_hasCDATASectionElements && !m_cdataStack.empty() &&
                       m_cdataStack.back() && m_outputDepth == 1;
  if (asCDATA) {
    listener.cdata(text, length);
  } else {
    listener.characters(text, length);
  }
  fireCharactersEvent(text, length, asCDATA);
}

void XSLTEngineImpl::fireCharactersEvent(const KestroDOMChar *text,
                                         KestroDOMString::size_type length, bool isCDATA) const {
  if (!writesTheResult()) {
    return;
  }
  // The event covers the whole text, from offset 0. Its length is narrowed to 32 bits.
  fireGenerateEvent(GenerateEvent(isCDATA ? GenerateEvent::EVENTTYPE_CDATA
                                          : GenerateEvent::EVENTTYPE_CHARACTERS,
                                  m_memoryManager, text, 0, static_cast<std::uint32_t>(length)));
}

void XSLTEngineImpl::fireResultEvent(GenerateEvent::EventType type) const {
  if (!writesTheResult()) {
    return;
  }
  fireGenerateEvent(GenerateEvent(type, m_memoryManager));
}

void XSLTEngineImpl::fireResultEvent(GenerateEvent::EventType type, const KestroDOMString &name,
                                     const ResultAttributeList &attributes) const {
  if (!writesTheResult()) {
    return;
  }
  // The event is given the address of the attribute list, so flushPendingEvents() clears that list
  // only after this call returns.
  fireGenerateEvent(GenerateEvent(type, m_memoryManager, name, &attributes));
}

void XSLTEngineImpl::fireResultEvent(GenerateEvent::EventType type, const KestroDOMChar *name,
                                     const KestroDOMChar *data) const {
  if (!writesTheResult()) {
    return;
  }
  fireGenerateEvent(GenerateEvent(type, m_memoryManager, name, data));
}

void XSLTEngineImpl::charactersRaw(const KestroDOMChar *text, KestroDOMString::size_type length) {
  doFlushPending();
  if (top().m_flistener != nullptr) {
    // Raw text goes past the CDATA test of characters(): even within a listed element it is passed
    // on as raw.
    top().m_flistener->charactersRaw(text, length);
  }
  if (m_tracing) {
    // Traced as ordinary characters, as the event has no kind of its own for raw text here.
    fireCharactersEvent(text, length, false);
  }
}

void XSLTEngineImpl::cdata(const KestroDOMChar *text, KestroDOMString::size_type length) {
  doFlushPending();
  if (top().m_flistener != nullptr) {
    // Sent as CDATA whatever the stylesheet lists, because the caller asked for it.
    top().m_flistener->cdata(text, length);
  }
  if (m_tracing) {
    fireCharactersEvent(text, length, true);
  }
}

void XSLTEngineImpl::comment(const KestroDOMChar *text) {
  doFlushPending();
  if (top().m_flistener != nullptr) {
    top().m_flistener->comment(text);
  }
  if (m_tracing) {
    // A comment has no name; its text travels as the data of the event.
    fireResultEvent(GenerateEvent::EVENTTYPE_COMMENT, nullptr, text);
  }
}

void XSLTEngineImpl::processingInstruction(const KestroDOMChar *target, const KestroDOMChar *data) {
  doFlushPending();
  if (top().m_flistener != nullptr) {
    top().m_flistener->processingInstruction(target, data);
  }
  if (m_tracing) {
    fireResultEvent(GenerateEvent::EVENTTYPE_PI, target, data);
  }
}

void XSLTEngineImpl::entityReference(const KestroDOMChar *name) {
  doFlushPending();
  if (top().m_flistener != nullptr) {
    top().m_flistener->entityReference(name);
  }
  if (m_tracing) {
    // The entity's name is passed as the data, and the name argument stays null.
    fireResultEvent(GenerateEvent::EVENTTYPE_ENTITYREF, nullptr, name);
  }
}

// --- copying source nodes -------------------------------------------------------------------

void XSLTEngineImpl::cloneToResultTree(const KestroNode &node, bool ignoreStripping,
                                       bool withAttributes, bool textOnly,
                                       const Locator *locator) {
  // Copies a single node without its children. An element is left open, so the caller must send
  // the matching endElement(), as cloneSubtreeToResultTree() does.
  const KestroNode::NodeType type = node.getNodeType();
  if (textOnly && type != KestroNode::TEXT_NODE && type != KestroNode::CDATA_SECTION_NODE) {
    warn(KestroMessages::OnlyTextNodesCanBeCopied, nullptr, locator);
    return;
  }
  switch (type) {
  case KestroNode::ELEMENT_NODE: {
    // The node stays alive until its copy ends: it is the current node of xsl:copy,
    // or inside the tree xsl:copy-of is walking.
    startElementWithLastingName(node.getNodeName());
    if (withAttributes) {
      const KestroNamedNodeMap *attributes = node.getAttributes();
      if (attributes != nullptr) {
        for (KestroNamedNodeMap::size_type i = 0; i < attributes->getLength(); ++i) {
          const KestroNode *attribute = attributes->item(i);
          // Declarations are left to copyNamespaceAttributes() below, which also has to consider
          // those of the ancestors.
          if (isXMLNSName(attribute->getNodeName())) {
            continue;
          }
          cloneToResultTree(*attribute, ignoreStripping, false, false, locator);
        }
      }
    }
    // Runs after the attributes: where one of them had to bind a prefix on this element,
    // copyNamespaceDeclaration() finds it and leaves it alone.
    copyNamespaceAttributes(node);
    // Must follow the copied declarations, which often supply the right default namespace already.
    checkDefaultNamespace(node);
    break;
  }
  case KestroNode::ATTRIBUTE_NODE: {
    // Once the start tag has been flushed there is nowhere to put an attribute, so it is dropped
    // with a warning.
    if (!isElementPending()) {
      warn(KestroMessages::AttributeWithoutOpenElement, nullptr, locator);
      return;
    }
    const KestroDOMString &name = node.getNodeName();
    const KestroDOMString &value = node.getNodeValue();
    if (isXMLNSName(name)) {
      addResultAttribute(name, value, true, locator);
      return;
    }
    const KestroDOMString prefix = prefixOf(name);
    const KestroDOMString &uri = node.getNamespaceURI();
    // Without a prefix or a namespace there is no binding to check, and the xml prefix needs none.
    if (prefix.empty() || prefix == u"xml" || uri.empty()) {
      addResultAttribute(name, value, true, locator);
      return;
    }
    // A prefixed attribute keeps its namespace: its prefix is declared, or replaced
    // when the result binds it to another namespace on this element.
    KestroDOMString resultName(name);
    const KestroDOMString *bound = getResultNamespaceForPrefix(prefix);
    if (bound == nullptr || *bound != uri) {
      KestroDOMString usePrefix(prefix);
      // Say a:x in "u2" is copied to an element that itself binds a to "u1". Another prefix for
      // "u2" is taken, or one such as ns0 is generated, and the attribute becomes ns0:x. If a is
      // bound further out instead, it is kept and declared again on this element.
      if (bound != nullptr && top().m_namespaces.prefixIsPresentLocal(prefix)) {
        const KestroDOMString *existing = getResultPrefixForNamespace(uri);
        usePrefix.clear();
        if (existing != nullptr && !existing->empty()) {
          usePrefix = *existing;
        } else {
          getUniqueNamespaceValue(usePrefix);
        }
      }
      const KestroDOMString *current = getResultNamespaceForPrefix(usePrefix);
      // A prefix found through the namespace is bound correctly already, and no second declaration
      // is added.
      if (current == nullptr || *current != uri) {
        KestroDOMString declaration(u"xmlns:", m_memoryManager);
        declaration.append(usePrefix);
        addResultAttribute(declaration, uri, false, locator);
      }
      resultName = usePrefix;
      resultName.push_back(u':');
      resultName.append(node.getLocalName().empty() ? name : node.getLocalName());
    }
    addResultAttribute(resultName, value, true, locator);
    break;
  }
  case KestroNode::TEXT_NODE: {
    // The question about the whole stylesheet comes first, so a transform without whitespace rules
    // skips the test on each text node. Fragment content arrives with `ignoreStripping` set, as it
    // is not source text.
    if (!ignoreStripping && m_executionContext != nullptr &&
        m_executionContext->hasPreserveOrStripSpaceConditions() &&
        m_executionContext->shouldStripSourceNode(static_cast<const KestroText &>(node))) {
      return;
    }
    const KestroDOMString &data = node.getNodeValue();
    characters(data.c_str(), data.length());
    break;
  }
  case KestroNode::CDATA_SECTION_NODE: {
    const KestroDOMString &data = node.getNodeValue();
    cdata(data.c_str(), data.length());
    break;
  }
  case KestroNode::ENTITY_REFERENCE_NODE:
    entityReference(node.getNodeName().c_str());
    break;
  case KestroNode::PROCESSING_INSTRUCTION_NODE:
    // The marker of unescaped text in a built tree is no instruction of the result.
    if (!KestroSourceTreeDocument::isRawTextMarker(node)) {
      processingInstruction(node.getNodeName().c_str(), node.getNodeValue().c_str());
    }
    break;
  case KestroNode::COMMENT_NODE:
    comment(node.getNodeValue().c_str());
    break;
  // These contribute nothing themselves. For a document, cloneSubtreeToResultTree() goes on to its
  // children.
  case KestroNode::DOCUMENT_NODE:
  case KestroNode::DOCUMENT_TYPE_NODE:
  case KestroNode::DOCUMENT_FRAGMENT_NODE:
    break;
  default:
    warn(KestroMessages::CannotCreateResultItem, nullptr, locator);
    break;
  }
}

// Gives the text node that directly follows a marker, or null if the node is no marker or no text
// comes after it.
const KestroNode *XSLTEngineImpl::rawTextAfterMarker(const KestroNode &node) {
  if (!KestroSourceTreeDocument::isRawTextMarker(node)) {
    return nullptr;
  }
  const KestroNode *next = node.getNextSibling();
  return next != nullptr && next->getNodeType() == KestroNode::TEXT_NODE ? next : nullptr;
}

// Copies a node with its descendants in document order. For an element a holding an empty b and
// then text, the events are start a, start b, end b, characters, end a.
void XSLTEngineImpl::cloneSubtreeToResultTree(const KestroNode &node, bool ignoreStripping,
                                              bool textOnly, const Locator *locator) {
  const KestroNode::NodeType type = node.getNodeType();
  if (type == KestroNode::DOCUMENT_FRAGMENT_NODE) {
    outputResultTreeFragment(static_cast<const KestroDocumentFragment &>(node), textOnly, locator);
    return;
  }
  if (type == KestroNode::ATTRIBUTE_NODE) {
    cloneToResultTree(node, ignoreStripping, false, textOnly, locator);
    return;
  }
  // Walked without recursion: deep documents cost no native stack here.
  const KestroNode *position = &node;
  while (position != nullptr) {
    // The start node is not tried as a marker: its text would be a sibling outside the subtree,
    // and from there the walk would miss the `position == &node` test that ends it.
    const KestroNode *rawText = position == &node ? nullptr : rawTextAfterMarker(*position);
    if (rawText != nullptr) {
      // Text a built tree holds unescaped is written unescaped again, as it was
      // written first; its marker is no node of the result.
      const KestroDOMString &data = rawText->getNodeValue();
      charactersRaw(data.c_str(), data.length());
      // Moves on to the text node just written, so the step to the next sibling goes past it.
      position = rawText;
    } else {
      cloneToResultTree(*position, ignoreStripping, true, textOnly, locator);
    }
    const bool container = position->getNodeType() == KestroNode::ELEMENT_NODE ||
                           position->getNodeType() == KestroNode::DOCUMENT_NODE;
    // With `textOnly` an element was refused with a warning and not opened, so its children are
    // not visited and no end tag is sent.
    if (container && position->getFirstChild() != nullptr && !textOnly) {
      position = position->getFirstChild();
      continue;
    }
    // Climbs after a node without children, closing each element it leaves, until a next sibling
    // turns up. The start node is tested before its siblings are looked at, which keeps the walk
    // inside the subtree.
    while (position != nullptr) {
      if (position->getNodeType() == KestroNode::ELEMENT_NODE && !textOnly) {
        endElement(position->getNodeName());
      }
      if (position == &node) {
        position = nullptr;
        break;
      }
      if (position->getNextSibling() != nullptr) {
        position = position->getNextSibling();
        break;
      }
      position = position->getParentNode();
    }
  }
}

void XSLTEngineImpl::outputToResultTree(const XObject &value, bool textOnly,
                                        const Locator *locator) {
  switch (value.getType()) {
  case XObject::eTypeNodeSet:
  case XObject::eTypeNodeSetNodeProxy: {
    const NodeRefListBase &nodes = value.nodeset();
    for (NodeRefListBase::size_type i = 0; i < nodes.getLength(); ++i) {
      // Nodes are copied in list order and with stripping in force, as they may come from the
      // source.
      cloneSubtreeToResultTree(*nodes.item(i), false, textOnly, locator);
    }
    break;
  }
  case XObject::eTypeResultTreeFrag: {
    // A fragment of text alone is copied as that text, without building its tree.
    const auto *fragment = dynamic_cast<const XResultTreeFrag *>(&value);
    // Null when the value already has a tree or is another kind of fragment; both are copied
    // through rtree().
    const KestroDOMString *text = fragment == nullptr ? nullptr : fragment->unbuiltText();
    if (text == nullptr) {
      outputResultTreeFragment(value.rtree(), textOnly, locator);
    } else if (!text->empty()) {
      characters(text->c_str(), text->length());
    }
    break;
  }
  // Values of these types write nothing.
  case XObject::eTypeNull:
  case XObject::eTypeUnknown:
  case XObject::eTypeUserDefined:
    break;
  // What remains, such as strings, numbers and booleans, is written in its string form. Empty text
  // sends no event, so a pending start tag stays open for attributes.
  default: {
    const KestroDOMString &text = value.str();
    if (!text.empty()) {
      characters(text.c_str(), text.length());
    }
    break;
  }
  }
}

void XSLTEngineImpl::outputResultTreeFragment(const KestroDocumentFragment &fragment,
                                              bool textOnly, const Locator *locator) {
  for (const KestroNode *child = fragment.getFirstChild(); child != nullptr;
       child = child->getNextSibling()) {
    if (const KestroNode *rawText = rawTextAfterMarker(*child)) {
      const KestroDOMString &data = rawText->getNodeValue();
      charactersRaw(data.c_str(), data.length());
      // The loop's own step then goes past the raw text node, so it is not written a second time.
      child = rawText;
      continue;
    }
    // Stripping is ignored: whitespace in a fragment was made by the stylesheet and belongs to the
    // result.
    cloneSubtreeToResultTree(*child, true, textOnly, locator);
  }
}

// --- expressions --------------------------------------------------------------------------------

XPath *XSLTEngineImpl::createMatchPattern(const KestroDOMString &text,
                                          const PrefixResolver &resolver) {
  // The path comes from the engine's factory; hand it back through returnXPath() when it is no
  // longer needed.
  XPath *path = m_xpathFactory.create();
  m_xpathProcessor->initMatchPattern(*path, *m_xpathConstructionContext, text, resolver,
                                     getLocatorFromStack());
  return path;
}

void XSLTEngineImpl::returnXPath(const XPath *path) { m_xpathFactory.returnObject(path); }

XObjectPtr XSLTEngineImpl::evalXPathStr(const KestroDOMString &expression, KestroNode *contextNode,
                                        const PrefixResolver &resolver,
                                        StylesheetExecutionContext &executionContext) {
  XPath *path = m_xpathFactory.create();
  // Set up before the expression is parsed, so it also covers an exception from initXPath() or
  // execute(). The path is meant for this one evaluation and must not be kept.
  const XPathFactory::Guard guard(m_xpathFactory, path);
  m_xpathProcessor->initXPath(*path, *m_xpathConstructionContext, expression, resolver,
                              getLocatorFromStack());
  return path->execute(contextNode, resolver, executionContext);
}

} // namespace kestro
