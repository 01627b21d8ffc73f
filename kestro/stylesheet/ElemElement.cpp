/*
 * Implements xsl:element, whose name is known only at run time. Execution evaluates the name,
 * settles the namespace from the attribute or the stylesheet's declarations, and replaces a prefix
 * that clashes with the reserved ones. It then opens the element, declares the namespace if the
 * result lacks that binding, and adds attribute sets and content. The checks that can reject the
 * name all come before startElement, so a rejected element leaves nothing open.
 */
#include "kestro/stylesheet/ElemElement.hpp"

#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/stylesheet/AVT.hpp"
#include "kestro/stylesheet/Constants.hpp"
#include "kestro/stylesheet/NamespacesHandler.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"
#include "kestro/stylesheet/StylesheetText.hpp"
#include "kestro/xpath/KestroQName.hpp"

namespace kestro {

ElemElement::ElemElement(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
                         const AttributeListType &attributes, const Locator *locator)
    : ElemUse(constructionContext, stylesheet, StylesheetConstructionContext::ELEMNAME_ELEMENT,
              locator, Constants::ELEMNAME_ELEMENT_WITH_PREFIX_STRING) {
  MemoryManager &manager = constructionContext.getMemoryManager();
  for (tovra::XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    const KestroDOMChar *const name = attributes.getName(i);
    const KestroDOMChar *const value = attributes.getValue(i);
    if (StylesheetText::equals(name, Constants::ATTRNAME_NAME)) {
      m_nameAVT = constructionContext.createAVT(getLocator(), KestroDOMString(name, manager),
                                                KestroDOMString(value, manager), *this);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_NAMESPACE)) {
      m_namespaceAVT = constructionContext.createAVT(getLocator(), KestroDOMString(name, manager),
                                                     KestroDOMString(value, manager), *this);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_USEATTRIBUTESETS)) {
      processUseAttributeSets(constructionContext, name, value);
    } else if (!processSpaceAttr(constructionContext, name, value)) {
      checkUnknownAttribute(constructionContext, name, false);
    }
  }
  // Only the name is required. A null m_namespaceAVT is a valid state that execute tests for.
  if (m_nameAVT == nullptr) {
    missingAttribute(constructionContext, Constants::ATTRNAME_NAME);
  }
}

ElemElement::~ElemElement() = default;

void ElemElement::executeChildrenWithoutAttributes(
    StylesheetExecutionContext &executionContext) const {
  // The children are run one by one here instead of through executeChildren, so the variable scope
  // is opened by hand; it ends with the method.
  const StylesheetExecutionContext::VariablesScope scope(executionContext);
  for (const ElemTemplateElement *child = getFirstChildElem(); child != nullptr;
       child = child->getNextSiblingElem()) {
    if (child->getXSLToken() != StylesheetConstructionContext::ELEMNAME_ATTRIBUTE) {
      child->execute(executionContext);
    }
  }
}

void ElemElement::execute(StylesheetExecutionContext &executionContext) const {
  if (executionContext.hasTraceListeners()) {
    executionContext.fireTraceEvent(*this);
  }
  MemoryManager &manager = executionContext.getMemoryManager();
  KestroNode *const current = executionContext.getCurrentNode();
  KestroDOMString name(manager);
  m_nameAVT->evaluate(name, current, *this, executionContext);
  if (!KestroQName::isValidQName(name)) {
    warn(executionContext, KestroMessages::ElementNameNotLegal_1Param, &name);
    executeChildrenWithoutAttributes(executionContext);
    return;
  }
  KestroDOMString namespaceURI(manager);
  // Records that the attribute is present, not that its value is non-empty: namespace="" asks for
  // no namespace, while an absent attribute falls back to the stylesheet's declarations.
  const bool hasNamespace = m_namespaceAVT != nullptr;
  if (hasNamespace) {
    m_namespaceAVT->evaluate(namespaceURI, current, *this, executionContext);
  }
  KestroDOMString prefix = StylesheetText::prefixOf(name);
  if (!prefix.empty()) {
    if (!hasNamespace) {
      // Without a namespace attribute a prefixed name depends on the stylesheet: "a:b" with no
      // declaration for "a" gives both warnings and runs only the content.
      const KestroDOMString *uri = getNamespaceForPrefix(prefix);
      if (uri == nullptr || uri->empty()) {
        warn(executionContext, KestroMessages::PrefixNotDeclared_1Param, &prefix);
        warn(executionContext, KestroMessages::ElementNameNotLegal_1Param, &name);
        executeChildrenWithoutAttributes(executionContext);
        return;
      }
      namespaceURI = *uri;
    } else if (namespaceURI.empty()) {
      // An element in no namespace cannot keep a prefix.
      name = StylesheetText::localNameOf(name);
      prefix.clear();
    }
  } else if (!hasNamespace) {
    // An unprefixed name takes the default namespace in scope in the stylesheet.
    const KestroDOMString *uri = getNamespaceForPrefix(prefix);
    // Null here just means that no default namespace is declared. The element is then in no
    // namespace, which is no error, unlike the prefixed case above.
    if (uri != nullptr) {
      namespaceURI = *uri;
    }
  }

  // The xml prefix and the xml namespace belong to each other; the xmlns prefix and
  // namespace name no element at all.
  if (namespaceURI == KestroQName::getXMLNSNamespaceURI() ||
      (prefix == u"xmlns" && !hasNamespace)) {
    // With a namespace attribute the xmlns prefix is not fatal, since the prefix is then only a
    // suggestion and is replaced below.
    warn(executionContext, KestroMessages::ElementNameNotLegal_1Param, &name);
    executeChildrenWithoutAttributes(executionContext);
    return;
  }
  const bool inXMLNamespace = namespaceURI == KestroQName::getXMLNamespaceURI();
  // True when just one of prefix and namespace is the xml one, or when the prefix is xmlns. So "b"
  // in the xml namespace becomes "xml:b", and "xml:b" in another namespace gets a different
  // prefix.
  if (inXMLNamespace != (prefix == u"xml") || prefix == u"xmlns") {
    const KestroDOMString local = StylesheetText::localNameOf(name);
    prefix.clear();
    if (inXMLNamespace) {
      prefix = u"xml";
    } else {
      const KestroDOMString *existing = executionContext.getResultPrefixForNamespace(namespaceURI);
      // An empty prefix is no use here because the name built below would start with a colon, and
      // "xml" may not stand for another namespace.
      if (existing != nullptr && !existing->empty() && *existing != u"xml") {
        prefix = *existing;
      } else {
        executionContext.getUniqueNamespaceValue(prefix);
      }
    }
    name = prefix;
    name.push_back(u':');
    name.append(local);
  }

  executionContext.startElement(name);
  if (prefix == u"xml") {
    // Bound by definition; never declared.
  } else if (!prefix.empty()) {
    const KestroDOMString *bound = executionContext.getResultNamespaceForPrefix(prefix);
    // A binding already in scope with the same URI is reused; a prefix bound to another URI is
    // declared again on this element.
    if (bound == nullptr || *bound != namespaceURI) {
      KestroDOMString attribute(u"xmlns:", manager);
      attribute.append(prefix);
      executionContext.addResultAttribute(attribute, namespaceURI);
    }
  } else {
    const KestroDOMString *bound = executionContext.getResultNamespaceForPrefix(prefix);
    const bool boundEmpty = bound == nullptr || bound->empty();
    // Null and empty both mean no default namespace in the result. If both sides are empty nothing
    // is written; inside a default namespace, an element in no namespace gets xmlns="" to cancel
    // it.
    if ((boundEmpty && !namespaceURI.empty()) || (!boundEmpty && *bound != namespaceURI)) {
      executionContext.addResultAttribute(KestroDOMString(u"xmlns", manager), namespaceURI);
    }
  }
  // The sets come before the children so that an xsl:attribute child can override an attribute
  // from a set.
  if (hasAttributeSets()) {
    applyAttributeSets(executionContext);
  }
  executeChildren(executionContext);
  // Uses the possibly rewritten name, so that it matches startElement.
  executionContext.endElement(name);
}

} // namespace kestro
