/*
 * Supplies the tree, attribute checks and execution that the concrete elements build on. While a
 * stylesheet is read, the constructor captures the namespace scope and compatibility mode,
 * subclass constructors pass attributes through the helpers here, and appendChildElem() links the
 * children. postConstruction() then walks the tree and notes which elements have variables or
 * parameters as children. executeChildren() relies on that flag to decide whether to open a
 * variables scope, so the walk must come before the first transform.
 */
#include "kestro/stylesheet/ElemTemplateElement.hpp"

#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/foundation/KestroDOMException.hpp"
#include "kestro/stylesheet/Constants.hpp"
#include "kestro/stylesheet/NamespacesHandler.hpp"
#include "kestro/stylesheet/Stylesheet.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"
#include "kestro/stylesheet/StylesheetText.hpp"
#include "kestro/xpath/KestroQNameByReference.hpp"
#include "kestro/xpath/KestroQNameByValue.hpp"

#include <exception>
#include <string>

namespace kestro {

namespace {

bool equalsText(const KestroDOMChar *text, const KestroDOMChar *other) {
  return StylesheetText::equals(text, other);
}

bool startsWith(const KestroDOMChar *text, const KestroDOMChar *prefix) {
  return StylesheetText::startsWith(text, prefix);
}

} // namespace

// The compatibility mode is copied and the namespaces handler is the one current at this moment;
// replacing either later takes the setters. A null elementName gives an empty name until
// setElementName() is called.
ElemTemplateElement::ElemTemplateElement(StylesheetConstructionContext &constructionContext,
                                         Stylesheet &stylesheet, int token, const Locator *locator,
                                         const KestroDOMChar *elementName)
    : m_stylesheet(stylesheet),
      m_locator(locator, constructionContext.getDocumentURL(stylesheet, locator),
                constructionContext),
      m_elementName(
          &constructionContext.getPooledString(elementName == nullptr ? u"" : elementName)),
      m_token(token) {
  m_forwardsCompatible = stylesheet.isForwardsCompatible();
  m_namespaces = constructionContext.getCurrentNamespacesHandler();
}

ElemTemplateElement::~ElemTemplateElement() = default;

void ElemTemplateElement::setElementName(const KestroDOMString &name) {
  // The new string is made before the old m_ownName is released, so the element's present name may
  // be passed in. m_elementName must then be repointed, as it may refer to the released string.
  m_ownName = std::make_unique<KestroDOMString>(name, name.getMemoryManager());
  m_elementName = m_ownName.get();
}

bool ElemTemplateElement::childTypeAllowed(int) const { return true; }

void ElemTemplateElement::appendChildElem(ElemTemplateElement *child) {
  // Checked before any link changes, so a refused child leaves the tree as it was.
  if (!childTypeAllowed(child->getXSLToken())) {
    throw KestroDOMException(KestroDOMException::HIERARCHY_REQUEST_ERR);
  }
  // Links at the tail: with A as last child, appending B sets B's previous to A, A's next to B and
  // the last child to B. The child is not unlinked from an earlier parent, so it must not be in
  // another child list.
  child->m_parent = this;
  child->m_previousSibling = m_lastChild;
  child->m_nextSibling = nullptr;
  if (m_lastChild == nullptr) {
    m_firstChild = child;
  } else {
    m_lastChild->m_nextSibling = child;
  }
  m_lastChild = child;
}

const KestroDOMString *
ElemTemplateElement::getNamespaceForPrefix(const KestroDOMString &prefix) const {
  if (prefix == u"xml") {
    return &KestroQName::getXMLNamespaceURI();
  }
  // The handler's answer is final, even when it is null; the stylesheet is asked only for an
  // element that has no handler at all.
  if (m_namespaces != nullptr) {
    return m_namespaces->getNamespace(prefix);
  }
  return m_stylesheet.getNamespaceForPrefix(prefix);
}

const KestroDOMString &ElemTemplateElement::getURI() const {
  return m_stylesheet.getBaseIdentifier();
}

void ElemTemplateElement::postConstruction(StylesheetConstructionContext &constructionContext) {
  // Only direct children count for the flag: a variable inside a nested xsl:if sets it on the
  // xsl:if, not here. An override has to call this version or do both jobs itself, or the flag
  // stays false and the children are left unfinished.
  for (ElemTemplateElement *child = m_firstChild; child != nullptr; child = child->m_nextSibling) {
    const int token = child->getXSLToken();
    if (token == StylesheetConstructionContext::ELEMNAME_VARIABLE ||
        token == StylesheetConstructionContext::ELEMNAME_PARAM) {
      m_hasVariableChildren = true;
    }
    child->postConstruction(constructionContext);
  }
}

void ElemTemplateElement::execute(StylesheetExecutionContext &executionContext) const {
  executeChildren(executionContext);
}

void ElemTemplateElement::executeChildren(StylesheetExecutionContext &executionContext) const {
  if (m_firstChild == nullptr) {
    return;
  }
  // Nested elements recurse through here on the native stack, so headroom is checked before going
  // deeper.
  executionContext.checkStackHeadroom(*this);
  if (!m_hasVariableChildren) {
    for (const ElemTemplateElement *child = m_firstChild; child != nullptr;
         child = child->m_nextSibling) {
      child->execute(executionContext);
    }
    return;
  }
  // Variables declared among the children are visible to their following siblings
  // and their descendants, and go when the children are done.
  const StylesheetExecutionContext::VariablesScope scope(executionContext);
  // The scope object has to outlive this loop: its destructor drops the bindings, also when a
  // child throws.
  for (const ElemTemplateElement *child = m_firstChild; child != nullptr;
       child = child->m_nextSibling) {
    child->execute(executionContext);
  }
}

void ElemTemplateElement::error(StylesheetExecutionContext &executionContext,
                                KestroMessages::Codes code, const KestroDOMString *text1,
                                const KestroDOMString *text2) const {
  executionContext.error(code, this, text1, text2);
  // The context's error() throws; an override that returned would break that promise, and
  // running on past an error is worse than stopping.
  std::terminate();
}

void ElemTemplateElement::warn(StylesheetExecutionContext &executionContext,
                               KestroMessages::Codes code, const KestroDOMString *text1,
                               const KestroDOMString *text2) const {
  executionContext.warn(code, this, text1, text2);
}

// A true result tells the caller that the name is dealt with and needs no checkUnknownAttribute().
// An illegal value does not return at all.
bool ElemTemplateElement::processSpaceAttr(StylesheetConstructionContext &constructionContext,
                                           const KestroDOMChar *name, const KestroDOMChar *value) {
  if (!equalsText(name, u"xml:space")) {
    return false;
  }
  if (equalsText(value, u"preserve")) {
    m_spacePreserve = true;
  } else if (equalsText(value, u"default")) {
    m_spacePreserve = false;
  } else {
    illegalAttributeValue(constructionContext, name, value);
  }
  return true;
}

bool ElemTemplateElement::isAttrOK(StylesheetConstructionContext &constructionContext,
                                   const KestroDOMChar *name) const {
  if (equalsText(name, u"xmlns") || startsWith(name, u"xmlns:")) {
    return true;
  }
  const KestroDOMString text(name, constructionContext.getMemoryManager());
  // With "my" bound to some other namespace, "my:note" passes. With "xsl" bound to XSLT's,
  // "xsl:note" falls through, as do an undeclared prefix and a plain "note"; those pass only in
  // forwards-compatible mode.
  if (StylesheetText::colonIndex(text) != KestroDOMString::npos) {
    const KestroDOMString prefix = StylesheetText::prefixOf(text);
    const KestroDOMString *uri = getNamespaceForPrefix(prefix);
    if (uri != nullptr && !uri->empty() && *uri != constructionContext.getXSLTNamespaceURI()) {
      return true;
    }
  }
  return m_forwardsCompatible;
}

void ElemTemplateElement::checkUnknownAttribute(StylesheetConstructionContext &constructionContext,
                                                const KestroDOMChar *name, bool allowSpace) {
  // allowSpace lets xml:space by without reading its value.
  if (allowSpace && equalsText(name, Constants::ATTRNAME_XMLSPACE)) {
    return;
  }
  if (isAttrOK(constructionContext, name)) {
    return;
  }
  const KestroDOMString attribute(name, constructionContext.getMemoryManager());
  constructionContext.error(KestroMessages::HasInvalidAttribute_2Param, getLocator(),
                            &getElementName(), &attribute);
}

void ElemTemplateElement::missingAttribute(StylesheetConstructionContext &constructionContext,
                                           const KestroDOMChar *name) const {
  // The error() call below must not return: this function is [[noreturn]], and constructors count
  // on it to stop the build of an incomplete element.
  const KestroDOMString attribute(name, constructionContext.getMemoryManager());
  constructionContext.error(KestroMessages::ElementRequiresAttribute_2Param, getLocator(),
                            &getElementName(), &attribute);
}

void ElemTemplateElement::illegalAttributeValue(StylesheetConstructionContext &constructionContext,
                                                const KestroDOMChar *name,
                                                const KestroDOMChar *value) const {
  const KestroDOMString attribute(name, constructionContext.getMemoryManager());
  const KestroDOMString text(value == nullptr ? u"" : value,
                             constructionContext.getMemoryManager());
  constructionContext.error(KestroMessages::ElementHasIllegalAttributeValue_3Param, getLocator(),
                            &getElementName(), &attribute, &text);
}

bool ElemTemplateElement::getYesOrNo(StylesheetConstructionContext &constructionContext,
                                     const KestroDOMChar *name, const KestroDOMChar *value) const {
  if (equalsText(value, Constants::ATTRVAL_YES)) {
    return true;
  }
  if (equalsText(value, Constants::ATTRVAL_NO)) {
    return false;
  }
  // No return follows because illegalAttributeValue() does not come back: a value other than the
  // two is an error, not false.
  illegalAttributeValue(constructionContext, name, value);
}

const KestroDOMString &ElemTemplateElement::resolveQNameAttribute(
    StylesheetConstructionContext &constructionContext, const KestroDOMChar *name,
    const KestroDOMChar *value, KestroDOMString::size_type length,
    KestroDOMString::size_type &localStart) const {
  MemoryManager &manager = constructionContext.getMemoryManager();
  // Validation comes first, so the steps below can rely on at most one colon with a non-empty part
  // on each side.
  if (!KestroQName::isValidQName(value, length)) {
    const KestroDOMString attribute(name, manager);
    const KestroDOMString text(value, manager, length);
    constructionContext.error(KestroMessages::AttributeValueNotValidQName_2Param, getLocator(),
                              &attribute, &text);
  }
  KestroDOMString::size_type colon = 0;
  // For "my:row" colon stops at 2 of 6, the prefix is "my" and localStart becomes 3. For "row"
  // colon reaches the length, 3, and the name gets no namespace: the default namespace is not
  // applied.
  while (colon < length && value[colon] != u':') {
    ++colon;
  }
  if (colon == length) {
    localStart = 0;
    return KestroQName::s_emptyString;
  }
  const XPathConstructionContext::GetCachedString scratch(constructionContext);
  KestroDOMString &prefix = scratch.get();
  prefix.assign(value, colon);
  const KestroDOMString *uri = getNamespaceForPrefix(prefix);
  // An empty URI counts as undeclared too, since a prefixed name must have a namespace.
  if (uri == nullptr || uri->empty()) {
    constructionContext.error(KestroMessages::PrefixNotDeclared_1Param, getLocator(), &prefix);
  }
  localStart = colon + 1;
  return *uri;
}

// Thousands of names and modes are read while a large stylesheet is compiled: the
// parts go into the result without copies of the whole value or a temporary name.
void ElemTemplateElement::processQNameAttribute(StylesheetConstructionContext &constructionContext,
                                                const KestroDOMChar *name,
                                                const KestroDOMChar *value,
                                                KestroQNameByValue &result) const {
  const KestroDOMString::size_type length = KestroDOMString::length(value);
  KestroDOMString::size_type localStart = 0;
  // Must run before the local part is taken, as this call rejects a malformed value and sets
  // localStart. For "my:row" that is 3, and the assign below takes 6 - 3 = 3 units, "row".
  result.setNamespace(resolveQNameAttribute(constructionContext, name, value, length, localStart));
  const XPathConstructionContext::GetCachedString scratch(constructionContext);
  KestroDOMString &localPart = scratch.get();
  localPart.assign(value + localStart, length - localStart);
  result.setLocalPart(localPart);
}

void ElemTemplateElement::processQNameAttribute(StylesheetConstructionContext &constructionContext,
                                                const KestroDOMChar *name,
                                                const KestroDOMChar *value,
                                                KestroQNameByReference &result) const {
  const KestroDOMString::size_type length = KestroDOMString::length(value);
  KestroDOMString::size_type localStart = 0;
  const KestroDOMString &uri =
      resolveQNameAttribute(constructionContext, name, value, length, localStart);
  // The result keeps references, so both parts must come from storage that lasts: the shared empty
  // string or the pool, not the attribute value or a local.
  result.setNamespace(uri.empty() ? KestroQName::s_emptyString
                                  : constructionContext.getPooledString(uri));
  result.setLocalPart(
      constructionContext.getPooledString(value + localStart, length - localStart));
}

} // namespace kestro
