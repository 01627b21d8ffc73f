/*
 * Works out an attribute's name, namespace and value at run time and adds it to the result element
 * that is still pending. The constructor prepares the name and namespace value templates. execute
 * evaluates them, turns away names that cannot be made, settles on a prefix and declares it where
 * needed, then runs the children to get the value. The checks that can give up all come before the
 * first write, so a rejected attribute leaves no stray namespace declaration behind.
 */
#include "kestro/stylesheet/ElemAttribute.hpp"

#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/stylesheet/AVT.hpp"
#include "kestro/stylesheet/Constants.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"
#include "kestro/stylesheet/StylesheetText.hpp"
#include "kestro/xpath/KestroQName.hpp"

namespace kestro {

ElemAttribute::ElemAttribute(StylesheetConstructionContext &constructionContext,
                             Stylesheet &stylesheet, const AttributeListType &attributes,
                             const Locator *locator)
    : ElemTemplateElement(constructionContext, stylesheet,
                          StylesheetConstructionContext::ELEMNAME_ATTRIBUTE, locator,
                          Constants::ELEMNAME_ATTRIBUTE_WITH_PREFIX_STRING) {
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
    } else if (!processSpaceAttr(constructionContext, name, value)) {
      checkUnknownAttribute(constructionContext, name, false);
    }
  }
  if (m_nameAVT == nullptr) {
    missingAttribute(constructionContext, Constants::ATTRNAME_NAME);
  }
}

ElemAttribute::~ElemAttribute() = default;

bool ElemAttribute::isTextContentChild(int token) {
  switch (token) {
  case StylesheetConstructionContext::ELEMNAME_APPLY_TEMPLATES:
  case StylesheetConstructionContext::ELEMNAME_CHOOSE:
  case StylesheetConstructionContext::ELEMNAME_COPY:
  case StylesheetConstructionContext::ELEMNAME_COPY_OF:
  case StylesheetConstructionContext::ELEMNAME_FOR_EACH:
  case StylesheetConstructionContext::ELEMNAME_IF:
  case StylesheetConstructionContext::ELEMNAME_CALL_TEMPLATE:
  case StylesheetConstructionContext::ELEMNAME_NUMBER:
  case StylesheetConstructionContext::ELEMNAME_TEXT:
  case StylesheetConstructionContext::ELEMNAME_VALUE_OF:
  case StylesheetConstructionContext::ELEMNAME_APPLY_IMPORTS:
  case StylesheetConstructionContext::ELEMNAME_VARIABLE:
  case StylesheetConstructionContext::ELEMNAME_MESSAGE:
  case StylesheetConstructionContext::ELEMNAME_TEXT_LITERAL_RESULT:
    return true;
  default:
    return false;
  }
}

bool ElemAttribute::childTypeAllowed(int token) const { return isTextContentChild(token); }

void ElemAttribute::execute(StylesheetExecutionContext &executionContext) const {
  if (executionContext.hasTraceListeners()) {
    executionContext.fireTraceEvent(*this);
  }
  MemoryManager &manager = executionContext.getMemoryManager();
  KestroNode *const current = executionContext.getCurrentNode();
  KestroDOMString name(manager);
  m_nameAVT->evaluate(name, current, *this, executionContext);
  if (!KestroQName::isValidQName(name)) {
    warn(executionContext, KestroMessages::AttributeNameNotValidQName_1Param, &name);
    return;
  }
  // Whatever the namespace, an attribute needs an open element to go to.
  if (!executionContext.isElementPending() || name == u"xmlns") {
    warn(executionContext, KestroMessages::AttributeCannotBeCreated);
    return;
  }
  KestroDOMString prefix = StylesheetText::prefixOf(name);
  KestroDOMString namespaceURI(manager);
  // A given namespace wins over whatever the prefix means in the stylesheet. An empty one counts
  // too: it makes the attribute lose its prefix further down.
  if (m_namespaceAVT != nullptr) {
    m_namespaceAVT->evaluate(namespaceURI, current, *this, executionContext);
  } else if (prefix == u"xml") {
    namespaceURI = KestroQName::getXMLNamespaceURI();
  } else if (!prefix.empty()) {
    // The prefix is resolved by the stylesheet's declarations, not the result's. An unprefixed
    // name never gets here and stays in no namespace, as default namespaces do not apply to
    // attributes.
    const KestroDOMString *uri = getNamespaceForPrefix(prefix);
    if (uri == nullptr || uri->empty()) {
      warn(executionContext, KestroMessages::PrefixNotDeclared_1Param, &prefix);
      return;
    }
    namespaceURI = *uri;
  }

  // Namespace declarations are not attributes here, and the xml prefix and namespace
  // belong to each other.
  if (namespaceURI == KestroQName::getXMLNSNamespaceURI() ||
      (prefix == u"xmlns" && m_namespaceAVT == nullptr)) {
    warn(executionContext, KestroMessages::AttributeCannotBeCreated);
    return;
  }
  // The prefix can only still be "xmlns" when a namespace was given. It cannot be bound to that
  // namespace, so it is dropped and another is found below.
  if (prefix == u"xmlns") {
    prefix.clear();
  }
  // The xml namespace forces its own prefix: "foo:lang" in it becomes "xml:lang". In the other
  // direction, "xml:a" in another namespace loses the prefix and gets a different one below.
  if (namespaceURI == KestroQName::getXMLNamespaceURI()) {
    const KestroDOMString local = StylesheetText::localNameOf(name);
    prefix = u"xml";
    name = prefix;
    name.push_back(u':');
    name.append(local);
  } else if (prefix == u"xml") {
    prefix.clear();
  }

  // With no namespace a prefix would have nothing to stand for, so "p:id" with an empty namespace
  // becomes "id".
  if (namespaceURI.empty()) {
    name = StylesheetText::localNameOf(name);
  } else if (!(prefix == u"xml" && namespaceURI == KestroQName::getXMLNamespaceURI())) {
    const KestroDOMString local = StylesheetText::localNameOf(name);
    bool declare = true;
    if (!prefix.empty()) {
      // Say the name is "p:a" in "urn:1". If the result binds p to "urn:1", it is reused
      // undeclared. If p means "urn:2" and is a prefix of the pending element, it is cleared and
      // replaced. If p is unbound, or bound otherwise but not a pending prefix, it is declared
      // here for "urn:1".
      const KestroDOMString *bound = executionContext.getResultNamespaceForPrefix(prefix);
      if (bound != nullptr && *bound == namespaceURI) {
        declare = false;
      } else if (bound != nullptr && executionContext.isPendingResultPrefix(prefix)) {
        prefix.clear();
      }
    }
    if (prefix.empty()) {
      const KestroDOMString *existing = executionContext.getResultPrefixForNamespace(namespaceURI);
      // An empty prefix would mean the default namespace, which cannot qualify an attribute, so a
      // unique prefix is generated in that case.
      if (existing != nullptr && !existing->empty()) {
        prefix = *existing;
        declare = false;
      } else {
        executionContext.getUniqueNamespaceValue(prefix);
      }
    }
    // The declaration is added as a result attribute of its own, ahead of the attribute that
    // relies on it.
    if (declare) {
      KestroDOMString attribute(u"xmlns:", manager);
      attribute.append(prefix);
      executionContext.addResultAttribute(attribute, namespaceURI);
    }
    // The name is rebuilt from its local part because the prefix may no longer be the one that was
    // written.
    name = prefix;
    name.push_back(u':');
    name.append(local);
  }
  KestroDOMString value(manager);
  // The children write into a string instead of the result. They run last, so an attribute turned
  // away above never executes them.
  executionContext.childrenToString(*this, value);
  executionContext.addResultAttribute(name, value);
}

} // namespace kestro
