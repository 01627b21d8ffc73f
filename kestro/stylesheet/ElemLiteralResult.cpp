/*
 * Copies a stylesheet element to the result in three stages. Construction sorts the attributes
 * into namespace declarations, XSLT ones and those to copy, compiling the last as templates.
 * Post-construction applies namespace aliases to the names and works out a fixed list of
 * declarations, which needs the aliases of the whole stylesheet. Execution then only replays these
 * lists, apart from one check of the default namespace, which depends on where in the result the
 * element lands.
 */
#include "kestro/stylesheet/ElemLiteralResult.hpp"

#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/stylesheet/AVT.hpp"
#include "kestro/stylesheet/Constants.hpp"
#include "kestro/stylesheet/NamespacesHandler.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"
#include "kestro/stylesheet/StylesheetRoot.hpp"
#include "kestro/stylesheet/StylesheetText.hpp"
#include "kestro/xpath/KestroQName.hpp"

#include <algorithm>

namespace kestro {

// The pooled name set here is provisional: postConstruction points m_resultName at the aliased
// name.
ElemLiteralResult::ElemLiteralResult(StylesheetConstructionContext &constructionContext,
                                     Stylesheet &stylesheet, const KestroDOMString &name,
                                     const AttributeListType &attributes, const Locator *locator)
    : ElemUse(constructionContext, stylesheet, StylesheetConstructionContext::ELEMNAME_LITERAL_RESULT,
              locator, name.c_str()),
      m_resultName(&constructionContext.getPooledString(name)) {
  init(constructionContext, attributes);
}

// Lets a derived class pass its own token. parentDeclares compares tokens, so children of such an
// element do not count it as an enclosing literal result element.
ElemLiteralResult::ElemLiteralResult(StylesheetConstructionContext &constructionContext,
                                     Stylesheet &stylesheet, const KestroDOMString &name,
                                     const AttributeListType &attributes, const Locator *locator,
                                     int token)
    : ElemUse(constructionContext, stylesheet, token, locator, name.c_str()),
      m_resultName(&constructionContext.getPooledString(name)) {
  init(constructionContext, attributes);
}

void ElemLiteralResult::init(StylesheetConstructionContext &constructionContext,
                             const AttributeListType &attributes) {
  MemoryManager &manager = constructionContext.getMemoryManager();
  const KestroDOMString &xsltURI = constructionContext.getXSLTNamespaceURI();
  for (tovra::XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    const KestroDOMString name(attributes.getName(i), manager);
    const KestroDOMChar *const value = attributes.getValue(i);
    if (name == u"xmlns" || StylesheetText::startsWith(name.c_str(), u"xmlns:")) {
      // Declarations reach the result through the namespace nodes in scope.
      continue;
    }
    // An attribute without a prefix is in no namespace, whatever the default namespace is, so it
    // skips the lookup and is copied.
    const KestroDOMString::size_type colon = StylesheetText::colonIndex(name);
    if (colon != KestroDOMString::npos) {
      const KestroDOMString prefix = StylesheetText::prefixOf(name);
      const KestroDOMString *uri = getNamespaceForPrefix(prefix);
      if (uri == nullptr) {
        constructionContext.error(KestroMessages::PrefixNotDeclared_1Param, getLocator(), &prefix);
      }
      // The namespace is compared rather than the prefix, since a stylesheet may bind any prefix
      // to XSLT. With xmlns:t bound to it, t:use-attribute-sets is recognised here as well.
      if (*uri == xsltURI) {
        const KestroDOMString local = StylesheetText::localNameOf(name);
        if (local == Constants::ATTRNAME_USEATTRIBUTESETS) {
          processUseAttributeSets(constructionContext, name.c_str(), value);
        }
        // xsl:version, xsl:exclude-result-prefixes and xsl:extension-element-prefixes
        // were read with the element's namespace scope; nothing in the XSLT
        // namespace is copied.
        continue;
      }
    }
    // The name is stored as written in the stylesheet; its alias is applied later, in
    // postConstruction.
    m_attributes.push_back(ResultAttribute{
        name, constructionContext.createAVT(getLocator(), name, KestroDOMString(value, manager),
                                            *this)});
  }
}

ElemLiteralResult::~ElemLiteralResult() = default;

// Swaps the prefix for the one its namespace is aliased to and keeps the local part. If the
// namespace of axsl is aliased to the prefix xsl, axsl:template becomes xsl:template. A name whose
// prefix is unbound or whose namespace has no alias comes back unchanged.
KestroDOMString ElemLiteralResult::aliasedName(const KestroDOMString &name,
                                               bool isAttribute) const {
  const KestroDOMString prefix = StylesheetText::prefixOf(name);
  // The default namespace does not apply to attributes, so an alias of it must not give an
  // unprefixed attribute a prefix.
  if (isAttribute && prefix.empty()) {
    return name;
  }
  const KestroDOMString *uri = getNamespaceForPrefix(prefix);
  if (uri == nullptr) {
    return name;
  }
  const auto *alias = getStylesheet().getStylesheetRoot().getNamespaceAlias(*uri);
  if (alias == nullptr) {
    return name;
  }
  const KestroDOMString local = StylesheetText::localNameOf(name);
  // An alias to the default namespace has an empty prefix; adding the colon regardless would yield
  // ":template".
  if (alias->first.empty()) {
    return local;
  }
  KestroDOMString result(alias->first);
  result.push_back(u':');
  result.append(local);
  return result;
}

// Looks only at the direct parent. With an xsl:if in between the answer is false and the
// declaration is written again. The parent's list must already be settled when a child asks. The
// token test also guards the cast below.
bool ElemLiteralResult::parentDeclares(const KestroDOMString &attributeName,
                                       const KestroDOMString &uri) const {
  const ElemTemplateElement *parent = getParentNodeElem();
  if (parent == nullptr || parent->getXSLToken() != StylesheetConstructionContext::ELEMNAME_LITERAL_RESULT) {
    return false;
  }
  const auto &decls = static_cast<const ElemLiteralResult *>(parent)->m_namespaceDecls;
  return std::any_of(decls.begin(), decls.end(), [&](const auto &declaration) {
    return declaration.first == attributeName && declaration.second == uri;
  });
}

void ElemLiteralResult::postConstruction(StylesheetConstructionContext &constructionContext) {
  MemoryManager &manager = constructionContext.getMemoryManager();
  const StylesheetRoot &root = getStylesheet().getStylesheetRoot();
  const KestroDOMString &xsltURI = constructionContext.getXSLTNamespaceURI();
  m_resultName = &constructionContext.getPooledString(aliasedName(getElementName(), false));
  // Attribute names are overwritten in place, so a second call would alias names that are already
  // aliased. The element's name is taken from getElementName() instead and is not affected by
  // this.
  for (ResultAttribute &attribute : m_attributes) {
    attribute.name = aliasedName(attribute.name, true);
  }

  // Prefixes the element's and attributes' names need stay declared even when
  // their namespaces are excluded.
  std::vector<KestroDOMString> usedPrefixes;
  usedPrefixes.push_back(StylesheetText::prefixOf(getElementName()));
  for (const ResultAttribute &attribute : m_attributes) {
    const KestroDOMString prefix = StylesheetText::prefixOf(attribute.name);
    // Unprefixed attributes do not use the default namespace, so they add nothing here. An
    // unprefixed element does, and its empty prefix was put in the list above.
    if (!prefix.empty()) {
      usedPrefixes.push_back(prefix);
    }
  }
  auto isUsed = [&usedPrefixes](const KestroDOMString &prefix) {
    return std::find(usedPrefixes.begin(), usedPrefixes.end(), prefix) != usedPrefixes.end();
  };

  NamespacesHandler::NamespaceVectorType inScope;
  if (getNamespacesHandler() != nullptr) {
    getNamespacesHandler()->getInScopeNamespaces(inScope);
  }
  std::vector<KestroDOMString> declaredPrefixes;
  for (const auto &declaration : inScope) {
    const KestroDOMString &prefix = declaration.first;
    const KestroDOMString &uri = declaration.second;
    if (prefix == u"xml") {
      continue;
    }
    const bool excluded = getNamespacesHandler()->shouldExcludeResultNamespaceNode(xsltURI, uri);
    // An excluded namespace survives only if a name needs its prefix, and the XSLT namespace not
    // even then. For an element p:a with p excluded, p is still declared, while an excluded prefix
    // q that no name uses is dropped.
    if (excluded && !(isUsed(prefix) && uri != xsltURI)) {
      continue;
    }
    KestroDOMString resultPrefix(prefix);
    KestroDOMString resultURI(uri);
    // The alias is applied after the exclusion test, which therefore sees the stylesheet's URI.
    // That lets a stylesheet generating XSLT declare the XSLT namespace in its result through an
    // alias.
    if (const auto *alias = root.getNamespaceAlias(uri); alias != nullptr) {
      resultPrefix = alias->first;
      resultURI = alias->second;
    }
    // Aliases can bring two stylesheet prefixes to the same result prefix. The first one met wins,
    // so an element never carries the same xmlns attribute twice.
    if (std::find(declaredPrefixes.begin(), declaredPrefixes.end(), resultPrefix) !=
        declaredPrefixes.end()) {
      continue;
    }
    declaredPrefixes.push_back(resultPrefix);
    KestroDOMString attributeName(u"xmlns", manager);
    if (!resultPrefix.empty()) {
      attributeName.push_back(u':');
      attributeName.append(resultPrefix);
    }
    // What the enclosing literal result element declares is in scope already: the
    // common case of nested literals then writes no declarations per element.
    if (parentDeclares(attributeName, resultURI)) {
      continue;
    }
    attributeName.assign(u"xmlns");
    if (!resultPrefix.empty()) {
      attributeName.push_back(u':');
      attributeName.append(resultPrefix);
    } else if (resultURI.empty() && prefix.empty() && !isUsed(prefix)) {
      // An undeclared default only matters when the element itself is unprefixed.
      continue;
    }
    m_namespaceDecls.emplace_back(std::move(attributeName), std::move(resultURI));
  }
  m_unprefixed = StylesheetText::colonIndex(*m_resultName) == KestroDOMString::npos;
  // Records which namespace the unprefixed name belongs to, after its alias, with an empty string
  // for none. execute compares this with the default namespace actually in force in the result.
  if (m_unprefixed) {
    const KestroDOMString *own = getNamespaceForPrefix(KestroDOMString(manager));
    KestroDOMString ownNamespace = own == nullptr ? KestroDOMString(manager) : *own;
    if (const auto *alias = root.getNamespaceAlias(ownNamespace); alias != nullptr) {
      ownNamespace = alias->second;
    }
    m_ownDefaultNamespace = &constructionContext.getPooledString(ownNamespace);
  }
  ElemUse::postConstruction(constructionContext);
}

void ElemLiteralResult::execute(StylesheetExecutionContext &executionContext) const {
  if (executionContext.hasTraceListeners()) {
    executionContext.fireTraceEvent(*this);
  }
  // Attributes can only be added between the start of an element and its first content, so
  // declarations, attribute sets and attributes all precede the children.
  executionContext.startElementWithLastingName(*m_resultName);
  for (const auto &declaration : m_namespaceDecls) {
    executionContext.addResultAttribute(declaration.first, declaration.second);
  }
  if (m_unprefixed) {
    // The result may have a default namespace in scope that this element is not in.
    const KestroDOMString empty(executionContext.getMemoryManager());
    const KestroDOMString *current = executionContext.getResultNamespaceForPrefix(empty);
    // For example, an element in no namespace placed inside a result element with xmlns="urn:a"
    // would fall into urn:a; writing xmlns="" takes it out again. This cannot be settled earlier,
    // because the same element may be instantiated under different result parents.
    if (current != nullptr && *current != *m_ownDefaultNamespace) {
      executionContext.addResultAttribute(KestroDOMString(u"xmlns", empty.getMemoryManager()),
                                          *m_ownDefaultNamespace);
    }
  }
  // XSLT treats attribute sets as coming before the element's own attributes, so that the latter
  // take precedence over a set's attribute of the same name.
  if (hasAttributeSets()) {
    applyAttributeSets(executionContext);
  }
  if (!m_attributes.empty()) {
    // One borrowed string serves all the attributes in turn, and an element without attributes
    // borrows none.
    XPathExecutionContext::GetCachedString value(executionContext);
    for (const ResultAttribute &attribute : m_attributes) {
      attribute.value->evaluate(value.get(), executionContext.getCurrentNode(), *this,
                                executionContext);
      executionContext.addResultAttribute(attribute.name, value.get());
    }
  }
  executeChildren(executionContext);
  executionContext.endElement(*m_resultName);
}

} // namespace kestro
