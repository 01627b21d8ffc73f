/*
 * Turns the parse events of a stylesheet document into the compiled tree of a Stylesheet. A stack
 * of frames follows the open elements: a frame's kind decides what children and text may come, and
 * it carries the namespace scope, the xml:space state and the version to restore. startElement
 * sorts elements into declarations, instructions, literal results, extensions and ignored
 * subtrees, while text gathers in one buffer that flushText empties at tags. An import or include
 * parses its module through a nested handler before the outer parse goes on. The code relies on
 * error() not returning.
 */
#include "kestro/stylesheet/StylesheetHandler.hpp"

#include "kestro/foundation/KestroDOMException.hpp"
#include "kestro/stylesheet/Constants.hpp"
#include "kestro/stylesheet/ElemApplyImport.hpp"
#include "kestro/stylesheet/ElemApplyTemplates.hpp"
#include "kestro/stylesheet/ElemAttribute.hpp"
#include "kestro/stylesheet/ElemAttributeSet.hpp"
#include "kestro/stylesheet/ElemCallTemplate.hpp"
#include "kestro/stylesheet/ElemChoose.hpp"
#include "kestro/stylesheet/ElemComment.hpp"
#include "kestro/stylesheet/ElemCopy.hpp"
#include "kestro/stylesheet/ElemCopyOf.hpp"
#include "kestro/stylesheet/ElemDecimalFormat.hpp"
#include "kestro/stylesheet/ElemElement.hpp"
#include "kestro/stylesheet/ElemExtensionCall.hpp"
#include "kestro/stylesheet/ElemFallback.hpp"
#include "kestro/stylesheet/ElemForEach.hpp"
#include "kestro/stylesheet/ElemForwardCompatible.hpp"
#include "kestro/stylesheet/ElemIf.hpp"
#include "kestro/stylesheet/ElemKey.hpp"
#include "kestro/stylesheet/ElemLiteralResult.hpp"
#include "kestro/stylesheet/ElemMessage.hpp"
#include "kestro/stylesheet/ElemNumber.hpp"
#include "kestro/stylesheet/ElemOtherwise.hpp"
#include "kestro/stylesheet/ElemPI.hpp"
#include "kestro/stylesheet/ElemParam.hpp"
#include "kestro/stylesheet/ElemTemplate.hpp"
#include "kestro/stylesheet/ElemText.hpp"
#include "kestro/stylesheet/ElemTextLiteral.hpp"
#include "kestro/stylesheet/ElemValueOf.hpp"
#include "kestro/stylesheet/ElemVariable.hpp"
#include "kestro/stylesheet/ElemWhen.hpp"
#include "kestro/stylesheet/ElemWithParam.hpp"
#include "kestro/stylesheet/NamespacesHandler.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"
#include "kestro/stylesheet/StylesheetConstructionContextDefault.hpp"
#include "kestro/stylesheet/StylesheetRoot.hpp"
#include "kestro/stylesheet/StylesheetText.hpp"
#include "kestro/xpath/KestroQName.hpp"

#include <algorithm>

namespace kestro {

using CC = StylesheetConstructionContext;

// The base identifier is a separate argument because an included document fills the same
// Stylesheet as its includer but resolves its own relative hrefs. processImportInclude passes the
// included URL here, so m_baseIdentifier can differ from the stylesheet's own base.
StylesheetHandler::StylesheetHandler(Stylesheet &stylesheet,
                                     StylesheetConstructionContext &constructionContext,
                                     const KestroDOMString &baseIdentifier)
    : FormatterListener(OUTPUT_METHOD_NONE), m_stylesheet(stylesheet),
      m_root(stylesheet.getStylesheetRoot()), m_constructionContext(constructionContext),
      m_baseIdentifier(baseIdentifier), m_text(constructionContext.getMemoryManager()),
      m_textLocator(), m_elementQName(constructionContext.getMemoryManager()),
      m_elementPrefix(constructionContext.getMemoryManager()),
      m_elementLocalName(constructionContext.getMemoryManager()),
      m_scratchAttributes(constructionContext.getMemoryManager()) {}

// For a document that is the main one of its Stylesheet: hrefs in it resolve against the
// stylesheet's own base identifier.
StylesheetHandler::StylesheetHandler(Stylesheet &stylesheet,
                                     StylesheetConstructionContext &constructionContext)
    : StylesheetHandler(stylesheet, constructionContext, stylesheet.getBaseIdentifier()) {}

// Takes this handler's locator off the context's stack if one is set, also when parsing ends by an
// exception. Otherwise a nested handler for an import would leave its parser's locator on top of
// the outer document's.
StylesheetHandler::~StylesheetHandler() {
  if (m_locator != nullptr) {
    m_constructionContext.popLocatorStack();
  }
}

const tovra::Locator *StylesheetHandler::currentLocator() { return m_locator; }

// The handler keeps at most one entry on the context's locator stack: a new locator first takes
// the old one off, and null just takes it off. Push and pop must stay paired with m_locator,
// because the destructor pops exactly when m_locator is set.
void StylesheetHandler::setDocumentLocator(const Locator *const locator) {
  if (m_locator != nullptr) {
    m_constructionContext.popLocatorStack();
  }
  m_locator = locator;
  if (m_locator != nullptr) {
    m_constructionContext.pushLocatorOnStack(m_locator);
  }
}

// Refuses a document in which neither a stylesheet element nor a literal result element standing
// for one was met.
void StylesheetHandler::endDocument() {
  flushText();
  if (!m_foundStylesheet) {
    m_constructionContext.error(KestroMessages::StylesheetMissingVersion, currentLocator());
  }
}

// Null both when nothing is open and when the innermost frame has no element, as for a declaration
// or an ignored element; endElement tests for it before adding a text literal.
ElemTemplateElement *StylesheetHandler::parentElement() const {
  return m_frames.empty() ? nullptr : m_frames.back().element;
}

// Gives an element its namespace scope and then its owner. The context keeps the element from here
// on, and frames, parents and the stylesheet hold the raw pointer returned, so an element has to
// be adopted before it is linked anywhere.
ElemTemplateElement *StylesheetHandler::adopt(std::unique_ptr<ElemTemplateElement> element,
                                              const NamespacesHandler *scope) {
  element->setNamespacesHandler(scope);
  return m_constructionContext.adoptElement(std::move(element));
}

// The parent decides whether it takes the child and signals a refusal with a DOM exception, which
// becomes a stylesheet error at the child's position. For text the message names the parent, for
// an element it names the child. Both were adopted earlier, so nothing is freed here.
void StylesheetHandler::appendChild(ElemTemplateElement &parent, ElemTemplateElement &child) {
  try {
    parent.appendChildElem(&child);
  } catch (const KestroDOMException &) {
    if (child.getXSLToken() == CC::ELEMNAME_TEXT_LITERAL_RESULT) {
      const KestroDOMString what(u"#text", m_constructionContext.getMemoryManager());
      m_constructionContext.error(KestroMessages::ElementOrTextNotAllowedHere_1Param,
                                  child.getLocator(), &parent.getElementName());
    }
    m_constructionContext.error(KestroMessages::ElementNotAllowedInStylesheet_1Param,
                                child.getLocator(), &child.getElementName());
  }
}

// Reports a misplaced element at the parser's current position. Callers go straight on to code
// that needs the position to be right, so they depend on this not returning.
void StylesheetHandler::notAllowedHere(const KestroDOMString &name) {
  m_constructionContext.error(KestroMessages::ElementNotAllowedAtPosition_1Param, currentLocator(),
                              &name);
}

// --- text ---------------------------------------------------------------------------------

void StylesheetHandler::characters(const KestroDOMChar *const chars, const size_type length) {
  // Text inside an ignored subtree stays out of the buffer, so it cannot mix with the text that
  // follows the subtree.
  if (m_ignoreDepth > 0) {
    return;
  }
  // The parser may deliver one run of text in several calls while its locator moves on. The
  // position is therefore taken once, when the buffer is still empty, so that an error or a
  // literal points to the start of the run.
  if (m_text.empty()) {
    m_textLocator = StylesheetLocator(m_locator, m_baseIdentifier, m_constructionContext);
  }
  m_text.append(chars, static_cast<KestroDOMString::size_type>(length));
}

// Whitespace the parser calls ignorable is still a candidate for content: flushText decides by
// xml:space and by the parent element, not by the document's grammar.
void StylesheetHandler::ignorableWhitespace(const KestroDOMChar *const chars,
                                            const size_type length) {
  characters(chars, length);
}

// A CDATA section joins the text around it: the letter a, a section holding b, and the letter c
// end up as one literal abc.
void StylesheetHandler::cdata(const KestroDOMChar *const chars, const size_type length) {
  characters(chars, length);
}

void StylesheetHandler::processingInstruction(const KestroDOMChar *const,
                                              const KestroDOMChar *const) {
  // Instructions (and comments) are not part of the stylesheet; text on both sides of
  // one stays one run.
}

// Ends the current text run. It is called at each tag that is not in an ignored subtree, before
// the frame stack changes, so that text goes to the element it stood in. In a body the run becomes
// an ElemTextLiteral child, with whitespace kept just where xml:space and the parent allow it;
// directly under the stylesheet element or in a declaration, text other than whitespace is an
// error.
void StylesheetHandler::flushText() {
  if (m_text.empty()) {
    return;
  }
  // Without an open element nothing can receive the text, as with whitespace around the document
  // element.
  if (m_ignoreDepth > 0 || m_frames.empty()) {
    m_text.clear();
    return;
  }
  Frame &top = m_frames.back();
  // The buffer is left filled on purpose here: endElement still has to read it and empties it
  // itself.
  if (top.kind == eText) {
    // xsl:text collects its text until its end tag.
    return;
  }
  // The run is read in place and then emptied, keeping the buffer's room for the
  // next one: most runs are the whitespace between elements, and are dropped.
  struct Emptied {
    // Clearing in a destructor covers each of the returns below, and also an exception from
    // error() or from building the literal.
    KestroDOMString &text;
    ~Emptied() { text.clear(); }
  } emptied{m_text};
  const KestroDOMString &text = m_text;
  const bool whitespace = StylesheetText::isWhitespace(text);
  // Containers (templates, top-level variables, attribute sets) and instructions have a body;
  // frames of the other kinds get no text children.
  const bool inBody = top.kind == eContainer || top.kind == eInstruction;
  if (!inBody) {
    if (whitespace || top.kind == eForeign || top.kind == eIgnored) {
      return;
    }
    m_constructionContext.error(KestroMessages::CharacterDataNotAllowed, &m_textLocator);
  }
  if (top.element == nullptr) {
    return;
  }
  // Whitespace is never content of an element that takes no text (xsl:choose,
  // xsl:apply-templates, ...), whatever xml:space says.
  if (whitespace &&
      (!top.preserveSpace || !top.element->childTypeAllowed(CC::ELEMNAME_TEXT_LITERAL_RESULT))) {
    return;
  }
  // The context may still hold the scope of the last element started, perhaps a sibling that has
  // ended since, while this text belongs to the scope of the element around it.
  m_constructionContext.setCurrentNamespacesHandler(top.scope);
  // Plain text cannot ask for unescaped output, hence the false; text that can comes from xsl:text
  // and is built in endElement.
  auto literal = std::make_unique<ElemTextLiteral>(m_constructionContext, m_stylesheet,
                                                   text.c_str(), text.length(), top.preserveSpace,
                                                   false, &m_textLocator);
  ElemTemplateElement *child = adopt(std::move(literal), top.scope);
  appendChild(*top.element, *child);
}

// --- namespaces and xml:space ---------------------------------------------------------------

const NamespacesHandler *StylesheetHandler::openScope(const AttributeListType &attributes) {
  // An element without namespace declarations shares its parent's handler, and the first
  // declaration found creates a child handler. Callers build on this: a scope that differs from
  // the parent's was made for this element and may still be changed.
  const NamespacesHandler *parent = m_frames.empty() ? nullptr : m_frames.back().scope;
  NamespacesHandler *scope = nullptr;
  MemoryManager &manager = m_constructionContext.getMemoryManager();
  for (tovra::XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    const KestroDOMChar *const name = attributes.getName(i);
    KestroDOMString prefix(manager);
    if (StylesheetText::equals(name, u"xmlns")) {
      // the default namespace
    } else if (StylesheetText::startsWith(name, u"xmlns:")) {
      // Skips the six characters of "xmlns:", so "xmlns:fo" leaves "fo". The default namespace is
      // stored under the empty prefix.
      prefix.assign(name + 6);
    } else {
      continue;
    }
    if (scope == nullptr) {
      scope = m_constructionContext.createNamespacesHandler(parent);
    }
    scope->addDeclaration(prefix, KestroDOMString(attributes.getValue(i), manager));
  }
  return scope == nullptr ? parent : scope;
}

// Resolves the prefixes in the two lists to URIs and records these in the element's own handler.
// The caller passes that handler, or null when the element shares its parent's; a new child of the
// innermost frame's scope is then made and handed back through the reference, so that the lists do
// not reach the parent and its other children.
void StylesheetHandler::processPrefixLists(NamespacesHandler *&scope,
                                           const KestroDOMString &exclude,
                                           const KestroDOMString &extension) {
  if (exclude.empty() && extension.empty()) {
    return;
  }
  const NamespacesHandler *current = m_frames.empty() ? nullptr : m_frames.back().scope;
  if (scope == nullptr) {
    scope = m_constructionContext.createNamespacesHandler(current);
  }
  // The lambda copies the pointer, so it has to be created after the handler above is in place.
  const auto resolve = [this, scope](const KestroDOMString &prefix) -> KestroDOMString {
    const KestroDOMString actual =
        prefix == Constants::ATTRVAL_DEFAULT_PREFIX
            ? KestroDOMString(m_constructionContext.getMemoryManager())
            : prefix;
    const KestroDOMString *uri = scope->getNamespace(actual);
    // The token for the default namespace needs a real one: a default that is not declared, or is
    // declared as empty, is an error. The message shows the token as it was written, not the empty
    // prefix.
    if (uri == nullptr || (actual.empty() && uri->empty())) {
      m_constructionContext.error(KestroMessages::PrefixNotDeclared_1Param, currentLocator(),
                                  &prefix);
    }
    return *uri;
  };
  for (const KestroDOMString &prefix : StylesheetText::tokenize(exclude)) {
    scope->addExcludedURI(resolve(prefix));
  }
  for (const KestroDOMString &prefix : StylesheetText::tokenize(extension)) {
    scope->addExtensionURI(resolve(prefix));
  }
}

// The nearest xml:space wins: without the attribute the inherited state stands, "preserve" turns
// it on and "default" turns it off. Another value is an error, and since nothing is returned after
// that call, error() must not come back.
bool StylesheetHandler::readSpace(const KestroDOMString &elementName,
                                  const AttributeListType &attributes, bool inherited) {
  const KestroDOMChar *value = attributes.getValue(Constants::ATTRNAME_XMLSPACE);
  if (value == nullptr) {
    return inherited;
  }
  if (StylesheetText::equals(value, Constants::ATTRVAL_PRESERVE)) {
    return true;
  }
  if (StylesheetText::equals(value, Constants::ATTRVAL_DEFAULT)) {
    return false;
  }
  MemoryManager &manager = m_constructionContext.getMemoryManager();
  const KestroDOMString attribute(Constants::ATTRNAME_XMLSPACE, manager);
  const KestroDOMString text(value, manager);
  m_constructionContext.error(KestroMessages::ElementHasIllegalAttributeValue_3Param,
                              currentLocator(), &elementName, &attribute, &text);
}

// --- elements ---------------------------------------------------------------------------------

void StylesheetHandler::startElement(const KestroDOMChar *const rawName,
                                     AttributeListType &attributes) {
  // The namespace check sees each start tag, ignored subtrees included, and endElement tells it of
  // each end tag. Both calls have to stay ahead of the early returns, or the pairs no longer
  // match.
  m_namespaceCheck.startElement(rawName, attributes, m_locator);
  if (m_ignoreDepth > 0) {
    // The count starts at 1 for the ignored element itself. With one child inside it goes to 2 at
    // the child's start, 1 at the child's end and 0 at the element's own end, after which normal
    // reading resumes.
    ++m_ignoreDepth;
    return;
  }
  // Text before this tag belongs to the element still on top, so it has to go before a new frame
  // is pushed.
  flushText();
  MemoryManager &manager = m_constructionContext.getMemoryManager();
  // The three member strings are refilled at each start tag. name, prefix and local below refer to
  // them and hold good until this handler's next start tag; a nested handler has its own.
  m_elementQName.assign(rawName);
  const KestroDOMString &name = m_elementQName;
  const bool inheritedPreserve = !m_frames.empty() && m_frames.back().preserveSpace;
  // The version is saved here, before a version attribute can change it, and endElement puts it
  // back. The frame begins as ignored and without an element until one of the branches below
  // decides.
  Frame frame{eIgnored, nullptr, openScope(attributes), inheritedPreserve,
              m_stylesheet.getXSLTVerDeclared()};

  const KestroDOMString::size_type colon = StylesheetText::colonIndex(name);
  if (colon == KestroDOMString::npos) {
    m_elementPrefix.clear();
    m_elementLocalName.assign(name);
  } else {
    m_elementPrefix.assign(name.c_str(), colon);
    m_elementLocalName.assign(name.c_str() + colon + 1, name.length() - colon - 1);
  }
  const KestroDOMString &prefix = m_elementPrefix;
  const KestroDOMString &local = m_elementLocalName;
  const KestroDOMString *uri = frame.scope == nullptr ? nullptr : frame.scope->getNamespace(prefix);
  // The prefix xml is bound by the namespaces standard without a declaration; another undeclared
  // prefix is an error. An unprefixed name without a default namespace goes on with the empty URI.
  if (uri == nullptr && !prefix.empty()) {
    if (prefix == u"xml") {
      uri = &KestroQName::getXMLNamespaceURI();
    } else {
      m_constructionContext.error(KestroMessages::PrefixNotDeclared_1Param, currentLocator(),
                                  &prefix);
    }
  }
  const KestroDOMString empty(manager);
  const KestroDOMString &namespaceURI = uri == nullptr ? empty : *uri;
  const bool inBody =
      !m_frames.empty() && (m_frames.back().kind == eContainer ||
                            m_frames.back().kind == eInstruction);

  // Declaration readers such as processOutput and isForeignOrAllowedAttribute look prefixes up
  // through the context, so this element's scope must be current before one of them runs.
  m_constructionContext.setCurrentNamespacesHandler(frame.scope);
  if (!m_frames.empty() && m_frames.back().kind == eText) {
    // xsl:text holds text only.
    notAllowedHere(name);
  }
  // The order of the tests matters. XSLT elements are split by position; another element in a body
  // is a literal result or extension element. Outside a body, one that comes before a stylesheet
  // element is the document element and stands for the stylesheet, and those after it are
  // top-level elements.
  if (namespaceURI == m_constructionContext.getXSLTNamespaceURI()) {
    const int token = m_constructionContext.getElementToken(local);
    if (inBody) {
      startInstruction(name, token, attributes, frame);
    } else {
      startTopLevel(name, token, attributes, frame);
    }
  } else if (inBody) {
    // A literal result element, or an extension element.
    NamespacesHandler *ownScope = nullptr;
    const KestroDOMChar *exclude = nullptr;
    const KestroDOMChar *extension = nullptr;
    const KestroDOMChar *version = nullptr;
    for (tovra::XMLSize_t i = 0; i < attributes.getLength(); ++i) {
      const KestroDOMString attribute(attributes.getName(i), manager);
      const KestroDOMString attributePrefix = StylesheetText::prefixOf(attribute);
      // An unprefixed attribute is in no namespace, whatever the default namespace is, so it
      // cannot be an XSLT attribute of a result element.
      if (attributePrefix.empty() || attributePrefix == u"xmlns") {
        continue;
      }
      const KestroDOMString *attributeURI =
          frame.scope == nullptr ? nullptr : frame.scope->getNamespace(attributePrefix);
      if (attributeURI == nullptr || *attributeURI != m_constructionContext.getXSLTNamespaceURI()) {
        continue;
      }
      const KestroDOMString attributeLocal = StylesheetText::localNameOf(attribute);
      if (attributeLocal == Constants::ATTRNAME_EXCLUDE_RESULT_PREFIXES) {
        exclude = attributes.getValue(i);
      } else if (attributeLocal == Constants::ATTRNAME_EXTENSIONELEMENTPREFIXES) {
        extension = attributes.getValue(i);
      } else if (attributeLocal == Constants::ATTRNAME_VERSION) {
        version = attributes.getValue(i);
      }
    }
    if (exclude != nullptr || extension != nullptr) {
      // A scope that differs from the parent's was made by openScope for this element, so casting
      // const away affects no other element. If they are the same, ownScope stays null and
      // processPrefixLists makes a new handler below the shared one.
      if (frame.scope != (m_frames.empty() ? nullptr : m_frames.back().scope)) {
        ownScope = const_cast<NamespacesHandler *>(frame.scope);
      }
      processPrefixLists(ownScope, KestroDOMString(exclude == nullptr ? u"" : exclude, manager),
                         KestroDOMString(extension == nullptr ? u"" : extension, manager));
      frame.scope = ownScope;
      m_constructionContext.setCurrentNamespacesHandler(frame.scope);
    }
    if (version != nullptr) {
      // xsl:version holds for this element's subtree only.
      m_stylesheet.setXSLTVerDeclared(StylesheetText::toNumber(KestroDOMString(version, manager)));
    }
    std::unique_ptr<ElemTemplateElement> element;
    // The prefix lists have been processed by now, so an element can be made an extension element
    // by the extension prefixes listed on itself.
    if (!namespaceURI.empty() && frame.scope != nullptr && frame.scope->isExtensionURI(namespaceURI)) {
      // An extension the library implements, else one that only runs its fallback.
      const auto *extensions = StylesheetConstructionContextDefault::getExtensionElements();
      if (extensions != nullptr) {
        element = extensions->createInstruction(m_constructionContext, m_stylesheet, namespaceURI,
                                                local, name, attributes, currentLocator());
      }
      // Reached with null both when no extension set is installed and when the set does not know
      // the element.
      if (element == nullptr) {
        element = std::make_unique<ElemExtensionCall>(m_constructionContext, m_stylesheet, name,
                                                      attributes, currentLocator());
      }
    } else {
      // The element's own namespace scope must be in place before its attributes are read.
      element = std::unique_ptr<ElemTemplateElement>(nullptr);
      auto literal = std::make_unique<ElemLiteralResult>(m_constructionContext, m_stylesheet,
                                                         name, attributes, currentLocator());
      element = std::move(literal);
    }
    ElemTemplateElement *made = adopt(std::move(element), frame.scope);
    // A body frame comes with an element, so the pointer needs no test here.
    appendChild(*m_frames.back().element, *made);
    frame.kind = eInstruction;
    frame.element = made;
  } else if (!m_foundStylesheet) {
    // No stylesheet element has come yet, so this is a document element outside the XSLT
    // namespace: the simplified form, in which a literal result element is the whole stylesheet.
    startWrapperless(name, attributes, frame);
  } else if (StylesheetText::startsWith(namespaceURI.c_str(),
                                        m_constructionContext.getKestroXSLTNamespaceURI().c_str()) &&
             !namespaceURI.empty()) {
    // The library's own namespace at the top level: read through, as if absent.
    frame.kind = eIgnored;
  } else if (namespaceURI.empty() && !m_frames.empty() && m_frames.back().kind == eStylesheet) {
    // A top-level element must have a namespace. Without one it is refused just as a direct child
    // of the stylesheet element; deeper down it falls through and is skipped with its content.
    notAllowedHere(name);
  } else if (ElemTemplateElement *made = startTopLevelExtension(namespaceURI, local, attributes,
                                                               frame)) {
    // A top-level extension element with a template body (func:function).
    frame.kind = eContainer;
    frame.element = made;
  } else {
    // A foreign top-level element, ignored with all it contains (declarations too).
    m_ignoreDepth = 1;
    return;
  }
  // The result travels in the frame: it governs the text and the children of this element, which
  // inherit it unless they set their own.
  frame.preserveSpace = readSpace(name, attributes, frame.preserveSpace);
  m_frames.push_back(frame);
}

// Offers a foreign child of the stylesheet element to the installed extension set. Null means the
// set does not know it, and the caller then skips the subtree. An accepted element is adopted and
// filed with the templates, and the caller opens it as a container, so that its content is read as
// a template body.
ElemTemplateElement *StylesheetHandler::startTopLevelExtension(const KestroDOMString &namespaceURI,
                                                              const KestroDOMString &local,
                                                              AttributeListType &attributes,
                                                              const Frame &frame) {
  const auto *extensions = StylesheetConstructionContextDefault::getExtensionElements();
  if (extensions == nullptr || namespaceURI.empty() || m_frames.empty() ||
      m_frames.back().kind != eStylesheet) {
    return nullptr;
  }
  std::unique_ptr<ElemTemplate> element = extensions->createTopLevel(
      m_constructionContext, m_stylesheet, namespaceURI, local, attributes, currentLocator());
  if (element == nullptr) {
    return nullptr;
  }
  auto *made = static_cast<ElemTemplate *>(adopt(std::move(element), frame.scope));
  m_stylesheet.addTemplate(made);
  return made;
}

// Handles the simplified stylesheet, whose document element is a literal result element. It builds
// what the full form would say: a template matching "/" with that element as its child. Two frames
// come of one tag, the container pushed here and the element's own, which startElement pushes
// afterwards; endElement pops both at the one end tag.
void StylesheetHandler::startWrapperless(const KestroDOMString &name,
                                         AttributeListType &attributes, Frame &frame) {
  MemoryManager &manager = m_constructionContext.getMemoryManager();
  const KestroDOMChar *version = nullptr;
  for (tovra::XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    const KestroDOMString attribute(attributes.getName(i), manager);
    const KestroDOMString prefix = StylesheetText::prefixOf(attribute);
    const KestroDOMString *uri = frame.scope == nullptr ? nullptr : frame.scope->getNamespace(prefix);
    if (!prefix.empty() && uri != nullptr && *uri == m_constructionContext.getXSLTNamespaceURI() &&
        StylesheetText::localNameOf(attribute) == Constants::ATTRNAME_VERSION) {
      version = attributes.getValue(i);
    }
  }
  // The version attribute in the XSLT namespace, under whatever prefix is bound to it, is what
  // marks a literal result element as a stylesheet, so a document without it is refused.
  if (version == nullptr) {
    m_constructionContext.error(KestroMessages::StylesheetMissingVersion, currentLocator());
  }
  m_foundStylesheet = true;
  m_root.setWrapperless(true);
  m_stylesheet.setXSLTVerDeclared(StylesheetText::toNumber(KestroDOMString(version, manager)));
  m_stylesheet.setNamespacesHandler(frame.scope);
  // The document element is the body of a template for the root.
  m_scratchAttributes.clear();
  // ElemTemplate reads its settings from an attribute list, so one with match="/" is put together
  // for it. The list is a reused member and has to be cleared first.
  m_scratchAttributes.addAttribute(KestroDOMString(Constants::ATTRNAME_MATCH, manager),
                                   KestroDOMString(u"/", manager));
  auto tmpl = std::make_unique<ElemTemplate>(m_constructionContext, m_stylesheet,
                                             m_scratchAttributes, currentLocator());
  auto *made = static_cast<ElemTemplate *>(adopt(std::move(tmpl), frame.scope));
  m_stylesheet.addTemplate(made);
  Frame container{eContainer, made, frame.scope, false, m_stylesheet.getXSLTVerDeclared()};
  // Pushed before the prefix lists are processed, because processPrefixLists takes the innermost
  // frame's scope as the parent. The lists thus get a handler of their own below the template's
  // scope.
  m_frames.push_back(container);
  NamespacesHandler *ownScope = nullptr;
  const KestroDOMChar *exclude = nullptr;
  const KestroDOMChar *extension = nullptr;
  for (tovra::XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    const KestroDOMString attribute(attributes.getName(i), manager);
    const KestroDOMString prefix = StylesheetText::prefixOf(attribute);
    const KestroDOMString *uri = frame.scope == nullptr ? nullptr : frame.scope->getNamespace(prefix);
    if (prefix.empty() || uri == nullptr || *uri != m_constructionContext.getXSLTNamespaceURI()) {
      continue;
    }
    const KestroDOMString local = StylesheetText::localNameOf(attribute);
    if (local == Constants::ATTRNAME_EXCLUDE_RESULT_PREFIXES) {
      exclude = attributes.getValue(i);
    } else if (local == Constants::ATTRNAME_EXTENSIONELEMENTPREFIXES) {
      extension = attributes.getValue(i);
    }
  }
  if (exclude != nullptr || extension != nullptr) {
    processPrefixLists(ownScope, KestroDOMString(exclude == nullptr ? u"" : exclude, manager),
                       KestroDOMString(extension == nullptr ? u"" : extension, manager));
    frame.scope = ownScope;
  }
  m_constructionContext.setCurrentNamespacesHandler(frame.scope);
  auto literal = std::make_unique<ElemLiteralResult>(m_constructionContext, m_stylesheet, name,
                                                     attributes, currentLocator());
  ElemTemplateElement *element = adopt(std::move(literal), frame.scope);
  appendChild(*made, *element);
  frame.kind = eInstruction;
  frame.element = element;
}

// Reads the attributes of the stylesheet element, which must be the document element and must have
// a version. The prefix lists are gathered in the loop and applied after it, so the order of the
// attributes makes no difference.
void StylesheetHandler::startStylesheetElement(const KestroDOMString &name,
                                               AttributeListType &attributes, Frame &frame) {
  MemoryManager &manager = m_constructionContext.getMemoryManager();
  if (m_foundStylesheet || !m_frames.empty()) {
    notAllowedHere(name);
  }
  m_foundStylesheet = true;
  bool hasVersion = false;
  KestroDOMString exclude(manager);
  KestroDOMString extension(manager);
  for (tovra::XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    const KestroDOMChar *const attribute = attributes.getName(i);
    const KestroDOMChar *const value = attributes.getValue(i);
    if (StylesheetText::equals(attribute, Constants::ATTRNAME_VERSION)) {
      hasVersion = true;
      m_stylesheet.setXSLTVerDeclared(StylesheetText::toNumber(KestroDOMString(value, manager)));
    } else if (StylesheetText::equals(attribute, Constants::ATTRNAME_EXCLUDE_RESULT_PREFIXES)) {
      exclude.assign(value);
    } else if (StylesheetText::equals(attribute, Constants::ATTRNAME_EXTENSIONELEMENTPREFIXES)) {
      extension.assign(value);
    } else if (StylesheetText::equals(attribute, Constants::ATTRNAME_ID) ||
               StylesheetText::equals(attribute, Constants::ATTRNAME_XMLSPACE) ||
               StylesheetText::equals(attribute, u"xmlns") ||
               StylesheetText::startsWith(attribute, u"xmlns:")) {
      // id is for referring to the stylesheet; xml:space is read with every element.
    } else {
      const KestroDOMString attributeName(attribute, manager);
      const KestroDOMString prefix = StylesheetText::prefixOf(attributeName);
      const KestroDOMString *uri =
          frame.scope == nullptr ? nullptr : frame.scope->getNamespace(prefix);
      const bool foreign = !prefix.empty() && uri != nullptr && !uri->empty() &&
                           *uri != m_constructionContext.getXSLTNamespaceURI();
      // An attribute in a foreign namespace is allowed. An unknown name without a prefix, one with
      // an undeclared prefix and one in the XSLT namespace are errors.
      if (!foreign) {
        m_constructionContext.error(KestroMessages::ElementHasIllegalAttribute_2Param,
                                    currentLocator(), &name, &attributeName);
      }
    }
  }
  if (!hasVersion) {
    m_constructionContext.error(KestroMessages::StylesheetMissingVersion, currentLocator());
  }
  NamespacesHandler *ownScope = nullptr;
  if (!exclude.empty() || !extension.empty()) {
    // No frame is open at the document element, so the parent scope is null, and a scope found
    // here was made for this element and can take the lists itself.
    const NamespacesHandler *parent = nullptr;
    if (frame.scope != parent) {
      ownScope = const_cast<NamespacesHandler *>(frame.scope);
    }
    processPrefixLists(ownScope, exclude, extension);
    frame.scope = ownScope;
  }
  // An included document fills the Stylesheet of its includer. Setting the handler just once keeps
  // the including document's namespace scope in place.
  if (m_stylesheet.getNamespacesHandler() == nullptr) {
    m_stylesheet.setNamespacesHandler(frame.scope);
  }
  frame.kind = eStylesheet;
  // Replaces the version saved before the tag was read, so that the declared version outlasts the
  // end tag, where endElement restores this field. For an included document processImportInclude
  // then puts the includer's version back.
  frame.savedVersion = m_stylesheet.getXSLTVerDeclared();
}

// Handles an XSLT element outside a template body. The stylesheet element is taken first, since it
// has no parent; the others must stand directly under it. Templates, variables, parameters and
// attribute sets become containers whose content is read as a body, while the other known elements
// become declarations, whose frames have no element and take no text but whitespace.
void StylesheetHandler::startTopLevel(const KestroDOMString &name, int token,
                                      AttributeListType &attributes, Frame &frame) {
  if (token == CC::ELEMNAME_STYLESHEET) {
    startStylesheetElement(name, attributes, frame);
    return;
  }
  const bool directChild = !m_frames.empty() && m_frames.back().kind == eStylesheet;
  if (!directChild) {
    // Inside an unknown element that forwards-compatible mode let through, XSLT elements are let
    // through as well, at whatever depth, and nothing is built from them.
    if (!m_frames.empty() && m_frames.back().kind == eForeign) {
      frame.kind = eForeign;
      return;
    }
    notAllowedHere(name);
  }
  // An import has to come before the other XSLT children. Foreign elements do not pass through
  // here and so do not close the import section. The flag belongs to this handler, so an included
  // document has an import section of its own.
  if (token != CC::ELEMNAME_IMPORT) {
    m_foundNotImport = true;
  }
  const Locator *locator = currentLocator();
  switch (token) {
  case CC::ELEMNAME_IMPORT:
  case CC::ELEMNAME_INCLUDE:
    // The referenced module is read to its end inside this call, so its declarations are filed
    // before those that follow this tag.
    processImportInclude(name, attributes, token == CC::ELEMNAME_IMPORT);
    frame.kind = eDeclaration;
    return;
  case CC::ELEMNAME_TEMPLATE: {
    auto *made = static_cast<ElemTemplate *>(adopt(
        std::make_unique<ElemTemplate>(m_constructionContext, m_stylesheet, attributes, locator),
        frame.scope));
    m_stylesheet.addTemplate(made);
    frame.kind = eContainer;
    frame.element = made;
    return;
  }
  case CC::ELEMNAME_VARIABLE:
  case CC::ELEMNAME_PARAM: {
    std::unique_ptr<ElemVariable> variable;
    if (token == CC::ELEMNAME_PARAM) {
      variable = std::make_unique<ElemParam>(m_constructionContext, m_stylesheet, attributes,
                                             locator);
    } else {
      variable = std::make_unique<ElemVariable>(m_constructionContext, m_stylesheet, attributes,
                                                locator);
    }
    variable->setTopLevel(true);
    auto *made = static_cast<ElemVariable *>(adopt(std::move(variable), frame.scope));
    // Registered with the stylesheet at its start tag, while its content is still to come; the
    // children are appended later through the frame's element.
    m_stylesheet.setTopLevelVariable(made);
    frame.kind = eContainer;
    frame.element = made;
    return;
  }
  case CC::ELEMNAME_ATTRIBUTE_SET: {
    auto *made = static_cast<ElemAttributeSet *>(
        adopt(std::make_unique<ElemAttributeSet>(m_constructionContext, m_stylesheet, attributes,
                                                 locator),
              frame.scope));
    m_stylesheet.addAttributeSet(made);
    frame.kind = eContainer;
    frame.element = made;
    return;
  }
  case CC::ELEMNAME_KEY: {
    auto *made = static_cast<ElemKey *>(adopt(
        std::make_unique<ElemKey>(m_constructionContext, m_stylesheet, attributes, locator),
        frame.scope));
    m_stylesheet.addKey(made);
    frame.kind = eDeclaration;
    return;
  }
  case CC::ELEMNAME_DECIMAL_FORMAT: {
    auto *made = static_cast<ElemDecimalFormat *>(
        adopt(std::make_unique<ElemDecimalFormat>(m_constructionContext, m_stylesheet, attributes,
                                                  locator),
              frame.scope));
    m_stylesheet.addDecimalFormat(made);
    frame.kind = eDeclaration;
    return;
  }
  case CC::ELEMNAME_OUTPUT:
    processOutput(name, attributes);
    frame.kind = eDeclaration;
    return;
  case CC::ELEMNAME_NAMESPACE_ALIAS:
    processNamespaceAlias(name, attributes);
    frame.kind = eDeclaration;
    return;
  case CC::ELEMNAME_STRIP_SPACE:
  case CC::ELEMNAME_PRESERVE_SPACE:
    processSpaceDeclaration(name, attributes, token == CC::ELEMNAME_STRIP_SPACE);
    frame.kind = eDeclaration;
    return;
  case CC::ELEMNAME_UNDEFINED:
  case CC::ELEMNAME_EMPTY:
  case CC::ELEMNAME_FALLBACK:
    // Unknown XSLT elements are tolerated at the top level just when the version in force asks for
    // forwards-compatible processing. They then get a frame but no element.
    if (m_stylesheet.isForwardsCompatible()) {
      m_ignoreDepth = 0;
      frame.kind = eForeign;
      return;
    }
    m_constructionContext.error(KestroMessages::UnknownXSLTElement_1Param, locator, &name);
  default:
    notAllowedHere(name);
  }
}

// Builds the element for an XSLT tag in a template body, adopts it and appends it to the parent.
// Rules about the parent and earlier siblings are checked before the append, so the child list
// holds just what came earlier. xsl:sort and xsl:text leave early: the first adds no child, and
// the second adds one at its end tag.
void StylesheetHandler::startInstruction(const KestroDOMString &name, int token,
                                         AttributeListType &attributes, Frame &frame) {
  Frame &parentFrame = m_frames.back();
  ElemTemplateElement *parent = parentFrame.element;
  const Locator *locator = currentLocator();
  // Whitespace literals kept because of xml:space="preserve" do not count as content in the order
  // rules below, so indentation between xsl:param elements does no harm.
  const auto lastSignificantChild = [parent]() -> const ElemTemplateElement * {
    const ElemTemplateElement *child = parent->getLastChildElem();
    while (child != nullptr && child->isWhitespace()) {
      child = child->getPreviousSiblingElem();
    }
    return child;
  };
  std::unique_ptr<ElemTemplateElement> element;
  switch (token) {
  case CC::ELEMNAME_WITH_PARAM:
    if (parent->getXSLToken() != CC::ELEMNAME_APPLY_TEMPLATES &&
        parent->getXSLToken() != CC::ELEMNAME_CALL_TEMPLATE) {
      notAllowedHere(name);
    }
    element = std::make_unique<ElemWithParam>(m_constructionContext, m_stylesheet, attributes,
                                              locator);
    // One instruction passes a parameter once.
    for (const ElemTemplateElement *sibling = parent->getFirstChildElem(); sibling != nullptr;
         sibling = sibling->getNextSiblingElem()) {
      // The new parameter has not been appended yet, so it cannot match itself. The token test
      // must come first, since the cast holds for xsl:with-param siblings only.
      if (sibling->getXSLToken() == CC::ELEMNAME_WITH_PARAM &&
          static_cast<const ElemWithParam *>(sibling)->getNameQName() ==
              static_cast<const ElemWithParam &>(*element).getNameQName()) {
        KestroDOMString what(name, m_constructionContext.getMemoryManager());
        what.append(u" name=\"");
        what.append(attributes.getValue(Constants::ATTRNAME_NAME));
        what.append(u"\"");
        m_constructionContext.error(KestroMessages::DuplicateElementDefinition_1Param, locator,
                                    &what);
      }
    }
    break;
  case CC::ELEMNAME_APPLY_TEMPLATES:
    element = std::make_unique<ElemApplyTemplates>(m_constructionContext, m_stylesheet,
                                                   attributes, locator);
    break;
  case CC::ELEMNAME_CHOOSE:
    element =
        std::make_unique<ElemChoose>(m_constructionContext, m_stylesheet, attributes, locator);
    break;
  case CC::ELEMNAME_COMMENT:
    element =
        std::make_unique<ElemComment>(m_constructionContext, m_stylesheet, attributes, locator);
    break;
  case CC::ELEMNAME_COPY:
    element = std::make_unique<ElemCopy>(m_constructionContext, m_stylesheet, attributes, locator);
    break;
  case CC::ELEMNAME_COPY_OF:
    element =
        std::make_unique<ElemCopyOf>(m_constructionContext, m_stylesheet, attributes, locator);
    break;
  case CC::ELEMNAME_ATTRIBUTE:
    element =
        std::make_unique<ElemAttribute>(m_constructionContext, m_stylesheet, attributes, locator);
    break;
  case CC::ELEMNAME_FOR_EACH:
    element =
        std::make_unique<ElemForEach>(m_constructionContext, m_stylesheet, attributes, locator);
    break;
  case CC::ELEMNAME_IF:
    element = std::make_unique<ElemIf>(m_constructionContext, m_stylesheet, attributes, locator);
    break;
  case CC::ELEMNAME_CALL_TEMPLATE:
    element = std::make_unique<ElemCallTemplate>(m_constructionContext, m_stylesheet, attributes,
                                                 locator);
    break;
  case CC::ELEMNAME_NUMBER: {
    // The count lives in the root, so ids do not repeat across imported and included modules. With
    // a count of 2, this element gets id 2 and the count becomes 3.
    const unsigned long id = static_cast<unsigned long>(m_root.getElemNumberCount());
    m_root.incrementElemNumberCount();
    element = std::make_unique<ElemNumber>(m_constructionContext, m_stylesheet, attributes,
                                           locator, id);
    break;
  }
  case CC::ELEMNAME_PI:
    element = std::make_unique<ElemPI>(m_constructionContext, m_stylesheet, attributes, locator);
    break;
  case CC::ELEMNAME_VALUE_OF:
    element =
        std::make_unique<ElemValueOf>(m_constructionContext, m_stylesheet, attributes, locator);
    break;
  case CC::ELEMNAME_FALLBACK:
    element =
        std::make_unique<ElemFallback>(m_constructionContext, m_stylesheet, attributes, locator);
    break;
  case CC::ELEMNAME_ELEMENT:
    element =
        std::make_unique<ElemElement>(m_constructionContext, m_stylesheet, attributes, locator);
    break;
  case CC::ELEMNAME_MESSAGE:
    element =
        std::make_unique<ElemMessage>(m_constructionContext, m_stylesheet, attributes, locator);
    break;
  case CC::ELEMNAME_VARIABLE:
    element =
        std::make_unique<ElemVariable>(m_constructionContext, m_stylesheet, attributes, locator);
    break;
  case CC::ELEMNAME_PARAM: {
    // Parameters stand first in a template.
    const ElemTemplateElement *last = lastSignificantChild();
    // A run of xsl:param elements passes, but one that follows an xsl:variable or other content is
    // refused. The parent has to be the template itself, not an instruction inside it.
    if (parent->getXSLToken() != CC::ELEMNAME_TEMPLATE ||
        (last != nullptr && last->getXSLToken() != CC::ELEMNAME_PARAM)) {
      notAllowedHere(name);
    }
    element = std::make_unique<ElemParam>(m_constructionContext, m_stylesheet, attributes, locator);
    break;
  }
  case CC::ELEMNAME_WHEN:
  case CC::ELEMNAME_OTHERWISE: {
    if (parent->getXSLToken() != CC::ELEMNAME_CHOOSE) {
      const KestroDOMString choose(Constants::ELEMNAME_CHOOSE_WITH_PREFIX_STRING,
                                   m_constructionContext.getMemoryManager());
      m_constructionContext.error(KestroMessages::ElementNotParentedBy_2Param, locator, &name,
                                  &choose);
    }
    const ElemTemplateElement *last = lastSignificantChild();
    // Once xsl:otherwise is the last child, neither another xsl:when nor a second xsl:otherwise
    // can follow.
    if (last != nullptr && last->getXSLToken() != CC::ELEMNAME_WHEN) {
      notAllowedHere(name);
    }
    if (token == CC::ELEMNAME_WHEN) {
      element =
          std::make_unique<ElemWhen>(m_constructionContext, m_stylesheet, attributes, locator);
    } else {
      element = std::make_unique<ElemOtherwise>(m_constructionContext, m_stylesheet, attributes,
                                                locator);
    }
    break;
  }
  case CC::ELEMNAME_SORT: {
    const int parentToken = parent->getXSLToken();
    const ElemTemplateElement *last = lastSignificantChild();
    // A sort key leaves no child behind, so in xsl:for-each a second xsl:sort still finds an empty
    // child list, while one that follows an instruction or visible text is refused. In
    // xsl:apply-templates the position among the other children is not tested.
    if ((parentToken != CC::ELEMNAME_FOR_EACH && parentToken != CC::ELEMNAME_APPLY_TEMPLATES) ||
        (parentToken == CC::ELEMNAME_FOR_EACH && last != nullptr)) {
      notAllowedHere(name);
    }
    // Both permitted parents go through this one cast, so ElemApplyTemplates has to stay derived
    // from ElemForEach; static_cast checks nothing at run time.
    static_cast<ElemForEach *>(parent)->processSortElement(m_constructionContext, attributes,
                                                          locator);
    // The key now belongs to the parent. An ignored frame without an element makes flushText drop
    // whatever text the tag contains.
    frame.kind = eIgnored;
    frame.element = nullptr;
    return;
  }
  case CC::ELEMNAME_TEXT: {
    auto text = std::make_unique<ElemText>(m_constructionContext, m_stylesheet, attributes, locator);
    frame.kind = eText;
    // Adopted but not appended to the parent: it holds the output-escaping setting and the
    // position until endElement builds the literal from the collected text.
    frame.element = adopt(std::move(text), frame.scope);
    frame.preserveSpace = true;
    return;
  }
  case CC::ELEMNAME_APPLY_IMPORTS:
    element = std::make_unique<ElemApplyImport>(m_constructionContext, m_stylesheet, attributes,
                                                locator);
    break;
  case CC::ELEMNAME_ATTRIBUTE_SET:
  case CC::ELEMNAME_KEY:
  case CC::ELEMNAME_IMPORT:
  case CC::ELEMNAME_INCLUDE:
  case CC::ELEMNAME_PRESERVE_SPACE:
  case CC::ELEMNAME_TEMPLATE:
  case CC::ELEMNAME_STRIP_SPACE:
  case CC::ELEMNAME_DECIMAL_FORMAT:
    // These are known elements in the wrong place, so they are refused in forwards-compatible mode
    // too, before the test for that mode is reached.
    m_constructionContext.error(KestroMessages::ElementNotAllowedInTemplate_1Param, locator,
                                &name);
  default:
    if (!m_stylesheet.isForwardsCompatible()) {
      m_constructionContext.error(KestroMessages::UnknownXSLTElement_1Param, locator, &name);
    }
    // In forwards-compatible mode an unknown instruction is just a warning. It still gets an
    // element, so that its children, such as xsl:fallback, have a parent to be appended to.
    m_constructionContext.warn(KestroMessages::UnknownXSLTElement_1Param, locator, &name);
    element = std::make_unique<ElemForwardCompatible>(m_constructionContext, m_stylesheet, name,
                                                      attributes, locator);
    break;
  }
  ElemTemplateElement *made = adopt(std::move(element), frame.scope);
  appendChild(*parent, *made);
  frame.kind = eInstruction;
  frame.element = made;
  if (token == CC::ELEMNAME_VARIABLE || token == CC::ELEMNAME_PARAM) {
    // A local may not shadow another local of the same template.
    const std::u16string key =
        StylesheetRoot::expandedKey(static_cast<const ElemVariable *>(made)->getNameQName());
    // The list holds the locals still in scope, because endElement removes those whose parent has
    // ended. Two variables of one name in separate xsl:if bodies therefore do not clash, while one
    // inside the other's scope does.
    const bool shadows = std::any_of(m_localVariables.begin(), m_localVariables.end(),
                                     [&key](const auto &entry) { return entry.first == key; });
    // Later versions of XSLT allow it, so a stylesheet written for one is not refused.
    if (shadows && !made->isForwardsCompatible()) {
      m_constructionContext.error(KestroMessages::DuplicateLocalVariable, made->getLocator());
    }
    // Filed with the frame count before this element's own frame is pushed, that is, with the
    // depth of its parent. The variable thus stays in scope for the siblings after it.
    m_localVariables.emplace_back(key, m_frames.size());
  }
}

// Flushes text while the ending element's frame is still on top, pops the frame, ends the scope of
// the locals declared in it and restores the version. The literal for xsl:text is made after the
// pop, when parentElement() is the element around xsl:text.
void StylesheetHandler::endElement(const KestroDOMChar *const) {
  m_namespaceCheck.endElement();
  if (m_ignoreDepth > 0) {
    --m_ignoreDepth;
    return;
  }
  flushText();
  if (m_frames.empty()) {
    return;
  }
  Frame frame = m_frames.back();
  m_frames.pop_back();
  // Variables declared among this element's children go out of scope with it.
  const std::size_t depth = m_frames.size() + 1;
  // In a template directly under the stylesheet element a variable is filed with 2. Its own end
  // tag gives depth 3 and keeps it; the template's end tag gives depth 2 and removes it. Deeper
  // entries are added later and removed sooner, so those to drop stand at the back.
  while (!m_localVariables.empty() && m_localVariables.back().second >= depth) {
    m_localVariables.pop_back();
  }
  if (frame.kind == eText) {
    ElemTemplateElement *parent = parentElement();
    // An empty xsl:text still is content: a variable holding one is an empty fragment.
    if (parent != nullptr) {
      const auto &text = static_cast<const ElemText &>(*frame.element);
      // The fixed true marks the text as preserved whatever xml:space says, and the escaping
      // setting and position come from the ElemText made at the start tag.
      auto literal = std::make_unique<ElemTextLiteral>(
          m_constructionContext, m_stylesheet, m_text.c_str(), m_text.length(), true,
          text.getDisableOutputEscaping(), frame.element->getLocator());
      appendChild(*parent, *adopt(std::move(literal), frame.scope));
    }
    // flushText leaves the buffer alone inside xsl:text, so without this the text would run on
    // into the next literal.
    m_text.clear();
  }
  // Ends the reach of a version attribute. For most elements this is the value already in force;
  // for the stylesheet element it is the version it declared.
  m_stylesheet.setXSLTVerDeclared(frame.savedVersion);
  // The frame left over is the template container that startWrapperless pushed without a tag of
  // its own, so no later end tag would remove it. In the full form the bottom frame is the
  // stylesheet element's, which fails the kind test.
  if (m_frames.size() == 1 && m_frames.back().kind == eContainer &&
      m_frames.back().element != nullptr && m_root.isWrapperless()) {
    // The end of a literal-result-element stylesheet's document element.
    m_frames.pop_back();
  }
}

// --- declarations -------------------------------------------------------------------------------

bool StylesheetHandler::isForeignOrAllowedAttribute(const KestroDOMChar *attribute) const {
  // Tells whether a declaration may carry an attribute it does not know itself. Namespace
  // declarations, xml: attributes and those of a foreign namespace pass, and in
  // forwards-compatible mode the rest do too. Otherwise foo is refused, my:foo passes if my is
  // declared, and a name in the XSLT namespace does not.
  if (StylesheetText::startsWith(attribute, u"xmlns") || m_stylesheet.isForwardsCompatible()) {
    return true;
  }
  const KestroDOMString name(attribute, m_constructionContext.getMemoryManager());
  const KestroDOMString prefix = StylesheetText::prefixOf(name);
  if (prefix.empty()) {
    return false;
  }
  // The declaration's own namespace declarations count too.
  const NamespacesHandler *scope = m_constructionContext.getCurrentNamespacesHandler();
  const KestroDOMString *uri = scope == nullptr ? nullptr : scope->getNamespace(prefix);
  return prefix == u"xml" ||
         (uri != nullptr && !uri->empty() && *uri != m_constructionContext.getXSLTNamespaceURI());
}

// Resolves href against this document's base and parses the module with a nested handler. An
// import fills a new Stylesheet listed under this one, while an include fills this same
// Stylesheet. The root's import stack lists the modules being read at the moment, which is how a
// cycle is noticed.
void StylesheetHandler::processImportInclude(const KestroDOMString &name,
                                             AttributeListType &attributes, bool isImport) {
  MemoryManager &manager = m_constructionContext.getMemoryManager();
  if (isImport && m_foundNotImport) {
    m_constructionContext.error(KestroMessages::ImportsMustComeFirst, currentLocator());
  }
  const KestroDOMChar *href = nullptr;
  for (tovra::XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    const KestroDOMChar *const attribute = attributes.getName(i);
    if (StylesheetText::equals(attribute, Constants::ATTRNAME_HREF)) {
      href = attributes.getValue(i);
    } else if (!isForeignOrAllowedAttribute(attribute)) {
      const KestroDOMString attributeName(attribute, manager);
      m_constructionContext.error(KestroMessages::ElementHasIllegalAttribute_2Param,
                                  currentLocator(), &name, &attributeName);
    }
  }
  if (href == nullptr) {
    const KestroDOMString attribute(Constants::ATTRNAME_HREF, manager);
    m_constructionContext.error(KestroMessages::RequiresAttribute_2Param, currentLocator(), &name,
                                &attribute);
  }
  KestroDOMString url(manager);
  m_constructionContext.getURLStringFromString(KestroDOMString(href, manager), m_baseIdentifier,
                                               url);
  std::vector<KestroDOMString> &stack = m_root.getImportStack();
  // The base is compared separately because the stack is still empty at the first import. If a
  // imports b and b imports c, the stack is a, b, c while c is read, so a reference from c to a is
  // refused. Using one module twice side by side is allowed, since it has left the stack by then.
  if (std::find(stack.begin(), stack.end(), url) != stack.end() || url == m_baseIdentifier) {
    m_constructionContext.error(isImport ? KestroMessages::ImportingItself_1Param
                                         : KestroMessages::IncludingItself_1Param,
                                currentLocator(), &url);
  }
  // Each module nests another parse on the call stack, and a chain of ever new URLs passes the
  // cycle test, so the depth is limited as well.
  if (stack.size() >= s_maxModuleNesting) {
    m_constructionContext.error(isImport ? KestroMessages::ImportingItself_1Param
                                         : KestroMessages::IncludingItself_1Param,
                                currentLocator(), &url);
  }
  // The outermost document is not on the stack yet, so it puts its own URL below the module's.
  // Nested handlers find the stack filled and push one entry only.
  const bool pushedBase = stack.empty();
  if (pushedBase) {
    stack.push_back(m_baseIdentifier);
  }
  stack.push_back(url);
  // Undoes the pushes on return and on an exception alike. The second pop is for the level that
  // also pushed its base; it leaves the stack empty again.
  struct PopGuard {
    std::vector<KestroDOMString> &stack;
    bool both;
    ~PopGuard() {
      stack.pop_back();
      if (both) {
        stack.pop_back();
      }
    }
  } guard{stack, pushedBase};
  if (isImport) {
    Stylesheet *module = m_constructionContext.create(m_root, url);
    // These calls come in document order, on which import precedence in XSLT rests.
    m_stylesheet.addImport(module);
    StylesheetHandler handler(*module, m_constructionContext, url);
    m_constructionContext.parseXML(url, handler);
  } else {
    StylesheetHandler handler(m_stylesheet, m_constructionContext, url);
    // The included stylesheet element sets its version on this shared Stylesheet and leaves it set
    // at its end tag, so the includer's version is kept here and put back for the declarations
    // that follow.
    const double version = m_stylesheet.getXSLTVerDeclared();
    m_constructionContext.parseXML(url, handler);
    m_stylesheet.setXSLTVerDeclared(version);
  }
}

// Files each attribute of xsl:output on the root separately, along with the stylesheet that
// declares it, so several xsl:output elements can each supply a part of the settings. Names not
// known here go through the namespace tests at the end.
void StylesheetHandler::processOutput(const KestroDOMString &name, AttributeListType &attributes) {
  MemoryManager &manager = m_constructionContext.getMemoryManager();
  // The declaration's own namespace declarations count too.
  const NamespacesHandler *scope = m_constructionContext.getCurrentNamespacesHandler();
  for (tovra::XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    const KestroDOMString attribute(attributes.getName(i), manager);
    const KestroDOMString raw(attributes.getValue(i), manager);
    // Names, yes/no values and the like are read without surrounding whitespace.
    const bool literal = attribute == Constants::ATTRNAME_OUTPUT_DOCTYPE_SYSTEM ||
                         attribute == Constants::ATTRNAME_OUTPUT_DOCTYPE_PUBLIC;
    // With method=" xml " the value becomes "xml" and passes the comparison below; a doctype
    // identifier goes on exactly as written.
    const KestroDOMString value = literal ? raw : StylesheetText::trim(raw);
    if (attribute == Constants::ATTRNAME_OUTPUT_METHOD) {
      if (value != Constants::ATTRVAL_OUTPUT_METHOD_XML &&
          value != Constants::ATTRVAL_OUTPUT_METHOD_HTML &&
          value != Constants::ATTRVAL_OUTPUT_METHOD_TEXT) {
        // An unknown method (a prefixed one is some other processor's) leaves the
        // method as it was.
        m_constructionContext.warn(KestroMessages::UnknownOutputMethod_2Param, currentLocator(),
                                   &attribute, &value);
      } else {
        m_root.addOutputAttribute(attribute, value, m_stylesheet);
      }
    } else if (attribute == Constants::ATTRNAME_OUTPUT_INDENT ||
               attribute == Constants::ATTRNAME_OUTPUT_OMITXMLDECL ||
               attribute == Constants::ATTRNAME_OUTPUT_STANDALONE) {
      if (value != Constants::ATTRVAL_YES && value != Constants::ATTRVAL_NO) {
        m_constructionContext.error(KestroMessages::ElementHasIllegalAttributeValue_3Param,
                                    currentLocator(), &name, &attribute, &value);
      }
      m_root.addOutputAttribute(attribute, value, m_stylesheet);
    } else if (attribute == Constants::ATTRNAME_OUTPUT_VERSION ||
               attribute == Constants::ATTRNAME_OUTPUT_ENCODING ||
               attribute == Constants::ATTRNAME_OUTPUT_MEDIATYPE ||
               attribute == Constants::ATTRNAME_OUTPUT_DOCTYPE_SYSTEM ||
               attribute == Constants::ATTRNAME_OUTPUT_DOCTYPE_PUBLIC) {
      m_root.addOutputAttribute(attribute, value, m_stylesheet);
    } else if (attribute == Constants::ATTRNAME_OUTPUT_CDATA_SECTION_ELEMENTS) {
      for (const KestroDOMString &element : StylesheetText::tokenize(value)) {
        const KestroDOMString prefix = StylesheetText::prefixOf(element);
        // An unprefixed name takes the default namespace here, unlike a name in an XPath
        // expression: if the default is urn:a, item means item in urn:a. Without a default it has
        // no namespace.
        const KestroDOMString *uri = scope == nullptr ? nullptr : scope->getNamespace(prefix);
        if (uri == nullptr && !prefix.empty()) {
          m_constructionContext.error(KestroMessages::PrefixNotDeclared_1Param, currentLocator(),
                                      &prefix);
        }
        m_root.addCDATASectionElement(uri == nullptr ? KestroDOMString(manager) : *uri,
                                      StylesheetText::localNameOf(element));
      }
    } else if (attribute == u"xmlns" || StylesheetText::startsWith(attribute.c_str(), u"xmlns:")) {
      // namespace declarations
    } else {
      const KestroDOMString prefix = StylesheetText::prefixOf(attribute);
      const KestroDOMString *uri = scope == nullptr ? nullptr : scope->getNamespace(prefix);
      if (!prefix.empty() && uri != nullptr &&
          *uri == m_constructionContext.getKestroXSLTNamespaceURI()) {
        // The option is filed under its local name, since the prefix is whatever the stylesheet
        // chose for this namespace.
        const KestroDOMString local = StylesheetText::localNameOf(attribute);
        if (local == u"use-url-escaping" || local == u"omit-meta-tag") {
          if (value != Constants::ATTRVAL_YES && value != Constants::ATTRVAL_NO) {
            m_constructionContext.error(KestroMessages::ElementHasIllegalAttributeValue_3Param,
                                        currentLocator(), &name, &attribute, &value);
          }
          m_root.addOutputAttribute(local, value, m_stylesheet);
        } else if (local == u"indent-amount") {
          m_root.addOutputAttribute(local, value, m_stylesheet);
        } else {
          m_constructionContext.warn(KestroMessages::UnsupportedKestroAttribute_1Param,
                                     currentLocator(), &local);
        }
        continue;
      }
      const bool foreign = !prefix.empty() && uri != nullptr && !uri->empty() &&
                           *uri != m_constructionContext.getXSLTNamespaceURI();
      // An attribute that is neither known nor from a foreign namespace is an error, unless
      // forwards-compatible mode is on, where it is passed over.
      if (!foreign && !m_stylesheet.isForwardsCompatible()) {
        m_constructionContext.error(KestroMessages::ElementHasIllegalAttribute_2Param,
                                    currentLocator(), &name, &attribute);
      }
    }
  }
}

// Both prefixes are required and are resolved in the declaration's own scope. The root is given
// the two URIs and the result prefix; the stylesheet prefix just serves to name its URI.
void StylesheetHandler::processNamespaceAlias(const KestroDOMString &name,
                                              AttributeListType &attributes) {
  MemoryManager &manager = m_constructionContext.getMemoryManager();
  // The declaration's own namespace declarations count too.
  const NamespacesHandler *scope = m_constructionContext.getCurrentNamespacesHandler();
  const KestroDOMChar *stylesheetPrefix = nullptr;
  const KestroDOMChar *resultPrefix = nullptr;
  for (tovra::XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    const KestroDOMChar *const attribute = attributes.getName(i);
    if (StylesheetText::equals(attribute, Constants::ATTRNAME_STYLESHEET_PREFIX)) {
      stylesheetPrefix = attributes.getValue(i);
    } else if (StylesheetText::equals(attribute, Constants::ATTRNAME_RESULT_PREFIX)) {
      resultPrefix = attributes.getValue(i);
    } else if (!isForeignOrAllowedAttribute(attribute)) {
      const KestroDOMString attributeName(attribute, manager);
      m_constructionContext.error(KestroMessages::ElementHasIllegalAttribute_2Param,
                                  currentLocator(), &name, &attributeName);
    }
  }
  // Has to run before resolve, which assigns from the pointer without testing it for null.
  const auto required = [&](const KestroDOMChar *value, const KestroDOMChar *attribute) {
    if (value == nullptr) {
      const KestroDOMString attributeName(attribute, manager);
      m_constructionContext.error(KestroMessages::RequiresAttribute_2Param, currentLocator(),
                                  &name, &attributeName);
    }
  };
  required(stylesheetPrefix, Constants::ATTRNAME_STYLESHEET_PREFIX);
  required(resultPrefix, Constants::ATTRNAME_RESULT_PREFIX);
  // Returns the URI and leaves the prefix in actual, with the token for the default namespace
  // turned into the empty prefix. An undeclared default means no namespace here and is not an
  // error, unlike in processPrefixLists; a named prefix must be declared.
  const auto resolve = [&](const KestroDOMChar *prefix, KestroDOMString &actual) {
    actual.assign(prefix);
    if (actual == Constants::ATTRVAL_DEFAULT_PREFIX) {
      actual.clear();
    }
    const KestroDOMString *uri = scope == nullptr ? nullptr : scope->getNamespace(actual);
    if (uri == nullptr) {
      if (actual.empty()) {
        return KestroDOMString(manager);
      }
      const KestroDOMString text(prefix, manager);
      m_constructionContext.error(KestroMessages::PrefixNotDeclared_1Param, currentLocator(),
                                  &text);
    }
    return *uri;
  };
  KestroDOMString stylesheetActual(manager);
  KestroDOMString resultActual(manager);
  const KestroDOMString stylesheetURI = resolve(stylesheetPrefix, stylesheetActual);
  const KestroDOMString resultURI = resolve(resultPrefix, resultActual);
  // With stylesheet-prefix="axsl" and result-prefix="xsl", the root gets the URI bound to axsl,
  // the prefix xsl and the URI bound to xsl.
  m_root.setNamespaceAlias(stylesheetURI, resultActual, resultURI, m_stylesheet);
}

// Reads xsl:strip-space and xsl:preserve-space alike, with strip telling them apart. Each name
// test in the list becomes a rule of its own: elements="para my:*" gives two, both filed with this
// stylesheet.
void StylesheetHandler::processSpaceDeclaration(const KestroDOMString &name,
                                                AttributeListType &attributes, bool strip) {
  MemoryManager &manager = m_constructionContext.getMemoryManager();
  // The declaration's own namespace declarations count too.
  const NamespacesHandler *scope = m_constructionContext.getCurrentNamespacesHandler();
  const KestroDOMChar *elements = nullptr;
  for (tovra::XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    const KestroDOMChar *const attribute = attributes.getName(i);
    if (StylesheetText::equals(attribute, Constants::ATTRNAME_ELEMENTS)) {
      elements = attributes.getValue(i);
    } else if (!isForeignOrAllowedAttribute(attribute)) {
      const KestroDOMString attributeName(attribute, manager);
      m_constructionContext.error(KestroMessages::ElementHasIllegalAttribute_2Param,
                                  currentLocator(), &name, &attributeName);
    }
  }
  if (elements == nullptr) {
    const KestroDOMString attribute(Constants::ATTRNAME_ELEMENTS, manager);
    m_constructionContext.error(KestroMessages::RequiresAttribute_2Param, currentLocator(), &name,
                                &attribute);
  }
  // Prefixes in the tests resolve through the declaration's scope, so the my in my:* may be
  // declared on the declaration itself.
  const NamespacesHandler::Resolver resolver(scope, m_baseIdentifier);
  for (const KestroDOMString &test : StylesheetText::tokenize(KestroDOMString(elements, manager))) {
    auto tester = std::make_unique<XPath::NodeTester>(test, m_constructionContext, resolver,
                                                      currentLocator());
    // Ownership of the tester passes to the root. The stylesheet goes along with the rule, so the
    // root knows which module it came from.
    m_root.addWhitespaceRule(std::move(tester), strip, m_stylesheet);
  }
}

} // namespace kestro
