// The base of every element of a compiled stylesheet.
#pragma once

#include "kestro/foundation/KestroMessages.hpp"
#include "kestro/stylesheet/StylesheetLocator.hpp"
#include "kestro/xpath/PrefixResolver.hpp"
#include "tovra/sax/AttributeList.hpp"

#include <memory>

namespace kestro {

class KestroQNameByReference;
class KestroQNameByValue;
class NamespacesHandler;
class Stylesheet;
class StylesheetConstructionContext;
class StylesheetExecutionContext;

/// One element of a compiled stylesheet: an instruction, a literal result element,
/// a text literal, a template or a top-level declaration. Elements form the template
/// trees; each knows its token, its module, where it stood, and the namespace scope
/// it was written in (it is the prefix resolver of its own expressions).
///
/// Ownership: elements are owned by the construction context that made them and live
/// as long as their stylesheet root. After post-construction an element is read-only:
/// everything a transform changes lives in the execution context, so one compiled
/// stylesheet serves any number of transforms.
///
/// Execution: execute() does the element's work; containers run their children with
/// executeChildren(), which drops the bindings of variables declared among them when
/// it is done.
class ElemTemplateElement : public PrefixResolver {
public:
  using Locator = tovra::Locator;
  using AttributeListType = tovra::AttributeList;

  ElemTemplateElement(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
                      int token, const Locator *locator, const KestroDOMChar *elementName);
  ~ElemTemplateElement() override;

  ElemTemplateElement(const ElemTemplateElement &) = delete;
  ElemTemplateElement &operator=(const ElemTemplateElement &) = delete;

  int getXSLToken() const { return m_token; }
  /// The element's name as written in messages ("xsl:value-of", a literal's QName).
  virtual const KestroDOMString &getElementName() const { return *m_elementName; }
  Stylesheet &getStylesheet() const { return m_stylesheet; }
  const Locator *getLocator() const { return &m_locator; }
  const StylesheetLocator &getStylesheetLocator() const { return m_locator; }

  // --- the tree ---------------------------------------------------------------------------
  ElemTemplateElement *getParentNodeElem() const { return m_parent; }
  ElemTemplateElement *getFirstChildElem() const { return m_firstChild; }
  ElemTemplateElement *getLastChildElem() const { return m_lastChild; }
  ElemTemplateElement *getNextSiblingElem() const { return m_nextSibling; }
  ElemTemplateElement *getPreviousSiblingElem() const { return m_previousSibling; }
  /// Whether a child with `token` may stand here.
  virtual bool childTypeAllowed(int token) const;
  /// Appends `child`; a child this element refuses raises KestroDOMException with the
  /// hierarchy-request code (3).
  virtual void appendChildElem(ElemTemplateElement *child);

  // --- namespaces ---------------------------------------------------------------------------
  const NamespacesHandler *getNamespacesHandler() const { return m_namespaces; }
  void setNamespacesHandler(const NamespacesHandler *namespaces) { m_namespaces = namespaces; }
  const KestroDOMString *getNamespaceForPrefix(const KestroDOMString &prefix) const override;
  const KestroDOMString &getURI() const override;

  // --- compile time -------------------------------------------------------------------------
  /// Finishes the element once the whole stylesheet is read (names resolved across
  /// modules, shortcuts computed); then its children.
  virtual void postConstruction(StylesheetConstructionContext &constructionContext);
  /// True for a text literal that is only whitespace.
  virtual bool isWhitespace() const { return false; }
  bool hasVariableChildren() const { return m_hasVariableChildren; }
  /// A module with a version above 1.0, or a literal with xsl:version above 1.0.
  bool isForwardsCompatible() const { return m_forwardsCompatible; }
  void setForwardsCompatible(bool value) { m_forwardsCompatible = value; }

  // --- run time -----------------------------------------------------------------------------
  virtual void execute(StylesheetExecutionContext &executionContext) const;
  void executeChildren(StylesheetExecutionContext &executionContext) const;

  /// Reports a run-time error located at this element, and throws.
  [[noreturn]] void error(StylesheetExecutionContext &executionContext, KestroMessages::Codes code,
                          const KestroDOMString *text1 = nullptr,
                          const KestroDOMString *text2 = nullptr) const;
  void warn(StylesheetExecutionContext &executionContext, KestroMessages::Codes code,
            const KestroDOMString *text1 = nullptr, const KestroDOMString *text2 = nullptr) const;

protected:
  /// For elements whose names are not constant (literal result elements, unknown XSLT
  /// elements, extension elements).
  void setElementName(const KestroDOMString &name);

  /// xml:space on an instruction: true when `name` was it. Illegal values are errors.
  bool processSpaceAttr(StylesheetConstructionContext &constructionContext,
                        const KestroDOMChar *name, const KestroDOMChar *value);
  /// Whether an attribute this element does not know may stand on it: namespace
  /// declarations, attributes in a namespace other than XSLT's, and anything in
  /// forwards-compatible mode.
  bool isAttrOK(StylesheetConstructionContext &constructionContext,
                const KestroDOMChar *name) const;
  /// "'{0}' has an invalid '{1}' attribute." for an attribute isAttrOK refuses.
  void checkUnknownAttribute(StylesheetConstructionContext &constructionContext,
                             const KestroDOMChar *name, bool allowSpace);
  [[noreturn]] void missingAttribute(StylesheetConstructionContext &constructionContext,
                                     const KestroDOMChar *name) const;
  [[noreturn]] void illegalAttributeValue(StylesheetConstructionContext &constructionContext,
                                          const KestroDOMChar *name,
                                          const KestroDOMChar *value) const;
  /// A yes/no attribute.
  bool getYesOrNo(StylesheetConstructionContext &constructionContext, const KestroDOMChar *name,
                  const KestroDOMChar *value) const;

  /// Resolves a QName-valued attribute with this element's namespaces; an invalid
  /// name or an undeclared prefix is an error.
  void processQNameAttribute(StylesheetConstructionContext &constructionContext,
                             const KestroDOMChar *name, const KestroDOMChar *value,
                             KestroQNameByValue &result) const;
  /// The same, with both parts of the name kept in the construction context's pool:
  /// for the names elements hold for the stylesheet's life.
  void processQNameAttribute(StylesheetConstructionContext &constructionContext,
                             const KestroDOMChar *name, const KestroDOMChar *value,
                             KestroQNameByReference &result) const;

private:
  /// Checks a QName-valued attribute of `length` units and answers the namespace its
  /// prefix names (the empty string without one); `localStart` is set to where the
  /// local part begins.
  const KestroDOMString &resolveQNameAttribute(StylesheetConstructionContext &constructionContext,
                                               const KestroDOMChar *name,
                                               const KestroDOMChar *value,
                                               KestroDOMString::size_type length,
                                               KestroDOMString::size_type &localStart) const;

  Stylesheet &m_stylesheet;
  StylesheetLocator m_locator;
  // Pooled in the construction context: most elements bear one of a few names.
  const KestroDOMString *m_elementName;
  // A name given through setElementName, which may be a temporary.
  std::unique_ptr<KestroDOMString> m_ownName;
  const NamespacesHandler *m_namespaces = nullptr;
  ElemTemplateElement *m_parent = nullptr;
  ElemTemplateElement *m_firstChild = nullptr;
  ElemTemplateElement *m_lastChild = nullptr;
  ElemTemplateElement *m_nextSibling = nullptr;
  ElemTemplateElement *m_previousSibling = nullptr;
  // The small members last, packed together: a large stylesheet has tens of thousands
  // of elements.
  const int m_token;
  bool m_hasVariableChildren = false;
  bool m_forwardsCompatible = false;

protected:
  bool m_spacePreserve = false;
};

} // namespace kestro
