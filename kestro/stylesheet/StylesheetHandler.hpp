// Reads the parse events of one stylesheet document into stylesheet objects.
#pragma once

#include "kestro/engine/ResultAttributeList.hpp"
#include "kestro/serializer/FormatterListener.hpp"
#include "kestro/stylesheet/StylesheetLocator.hpp"
#include "kestro/stylesheet/StylesheetNamespaceCheck.hpp"
#include "tovra/sax/Locator.hpp"

#include <string>
#include <utility>
#include <vector>

namespace kestro {

class ElemTemplateElement;
class NamespacesHandler;
class Stylesheet;
class StylesheetConstructionContext;
class StylesheetRoot;

/// Turns the parse events of one stylesheet module into stylesheet objects. For each
/// element it decides, from its namespace, its name and where it stands, whether it
/// is the stylesheet element, a top-level declaration, an instruction, a literal
/// result element, an extension element, a foreign element to ignore, or an error;
/// it builds the template trees, strips whitespace-only text (unless xml:space or
/// xsl:text keeps it), opens a namespace scope for every element that declares
/// namespaces, and reads xsl:import and xsl:include modules with handlers of their own
/// (imports into a new module, includes into the current one).
///
/// Every structural error is reported through the construction context with the
/// module URI, line and column, and ends the compilation.
class StylesheetHandler : public FormatterListener {
public:
  using Locator = tovra::Locator;

  /// The deepest nesting of xsl:import and xsl:include that is read.
  static constexpr std::size_t s_maxModuleNesting = 64;

  /// Reads into `stylesheet`; `baseIdentifier` is the URL of the document being read.
  StylesheetHandler(Stylesheet &stylesheet, StylesheetConstructionContext &constructionContext,
                    const KestroDOMString &baseIdentifier);
  StylesheetHandler(Stylesheet &stylesheet, StylesheetConstructionContext &constructionContext);
  ~StylesheetHandler() override;

  void characters(const KestroDOMChar *const chars, const size_type length) override;
  void endDocument() override;
  void endElement(const KestroDOMChar *const name) override;
  void ignorableWhitespace(const KestroDOMChar *const chars, const size_type length) override;
  void processingInstruction(const KestroDOMChar *const target,
                             const KestroDOMChar *const data) override;
  void resetDocument() override {}
  void setDocumentLocator(const Locator *const locator) override;
  void startDocument() override {}
  void startElement(const KestroDOMChar *const name, AttributeListType &attributes) override;
  void charactersRaw(const KestroDOMChar *const, const size_type) override {}
  void comment(const KestroDOMChar *const) override {}
  void cdata(const KestroDOMChar *const chars, const size_type length) override;
  void entityReference(const KestroDOMChar *const) override {}

private:
  enum eFrameKind {
    eIgnored,      ///< a placeholder: nothing joins the tree
    eStylesheet,   ///< the xsl:stylesheet element
    eDeclaration,  ///< a top-level declaration without content
    eContainer,    ///< the top-level element whose content is a template body
    eInstruction,  ///< an element of a template body
    eText,         ///< xsl:text
    eForeign       ///< a foreign top-level element, ignored with its content
  };
  struct Frame {
    eFrameKind kind;
    ElemTemplateElement *element;
    const NamespacesHandler *scope;
    bool preserveSpace;
    double savedVersion;
  };

  const Locator *currentLocator();
  void flushText();
  void appendChild(ElemTemplateElement &parent, ElemTemplateElement &child);
  const NamespacesHandler *openScope(const AttributeListType &attributes);
  void processPrefixLists(NamespacesHandler *&scope, const KestroDOMString &exclude,
                          const KestroDOMString &extension);
  bool readSpace(const KestroDOMString &elementName, const AttributeListType &attributes,
                 bool inherited);
  void startTopLevel(const KestroDOMString &name, int token, AttributeListType &attributes,
                     Frame &frame);
  void startInstruction(const KestroDOMString &name, int token, AttributeListType &attributes,
                        Frame &frame);
  void startStylesheetElement(const KestroDOMString &name, AttributeListType &attributes,
                              Frame &frame);
  ElemTemplateElement *startTopLevelExtension(const KestroDOMString &namespaceURI,
                                              const KestroDOMString &local,
                                              AttributeListType &attributes, const Frame &frame);
  void startWrapperless(const KestroDOMString &name, AttributeListType &attributes,
                        Frame &frame);
  void processImportInclude(const KestroDOMString &name, AttributeListType &attributes,
                            bool isImport);
  void processOutput(const KestroDOMString &name, AttributeListType &attributes);
  void processNamespaceAlias(const KestroDOMString &name, AttributeListType &attributes);
  void processSpaceDeclaration(const KestroDOMString &name, AttributeListType &attributes,
                               bool strip);
  /// Whether an attribute a declaration does not know may stand on it.
  bool isForeignOrAllowedAttribute(const KestroDOMChar *attribute) const;
  [[noreturn]] void notAllowedHere(const KestroDOMString &name);
  ElemTemplateElement *adopt(std::unique_ptr<ElemTemplateElement> element,
                             const NamespacesHandler *scope);
  ElemTemplateElement *parentElement() const;

  Stylesheet &m_stylesheet;
  StylesheetRoot &m_root;
  StylesheetConstructionContext &m_constructionContext;
  KestroDOMString m_baseIdentifier;
  const Locator *m_locator = nullptr;
  std::vector<Frame> m_frames;
  bool m_foundStylesheet = false;
  bool m_foundNotImport = false;
  std::size_t m_ignoreDepth = 0;
  KestroDOMString m_text;
  StylesheetLocator m_textLocator;
  // The name of the element being started and its parts, kept here so that their
  // room is reused from one element to the next.
  KestroDOMString m_elementQName;
  KestroDOMString m_elementPrefix;
  KestroDOMString m_elementLocalName;
  ResultAttributeList m_scratchAttributes;
  /// The local variables and parameters in scope in the template being read: the
  /// expanded name and the depth of the element whose child declared it.
  std::vector<std::pair<std::u16string, std::size_t>> m_localVariables;
  StylesheetNamespaceCheck m_namespaceCheck;
};

} // namespace kestro
