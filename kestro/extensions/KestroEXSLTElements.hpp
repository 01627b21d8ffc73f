// The EXSLT elements the library implements, offered to the stylesheet reader.
#pragma once

#include "kestro/stylesheet/StylesheetConstructionContextDefault.hpp"

namespace kestro {

/// exsl:document (EXSLT common), func:function and func:result (EXSLT functions).
/// installGlobal() makes the reader build them and the engine find the functions a
/// stylesheet defines; like the global installation of extension functions, it is
/// done once at start-up (the facade's initialisation) while nothing is compiled or
/// run. Without it the reader treats these elements like any unsupported extension
/// element (only their xsl:fallback runs) and ignores func:function.
///
/// Extension instructions are recognised only in namespaces the stylesheet declares
/// with extension-element-prefixes; func:function is a top-level element and needs
/// no declaration.
class KestroEXSLTElements : public StylesheetConstructionContextDefault::ExtensionElements {
public:
  /// Element tokens of the instructions (apart from the XSLT element tokens).
  enum { eTokenDocument = 100, eTokenResult = 101 };

  static void installGlobal();
  static void uninstallGlobal();

  std::unique_ptr<ElemTemplateElement>
  createInstruction(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
                    const KestroDOMString &uri, const KestroDOMString &localName,
                    const KestroDOMString &name, const tovra::AttributeList &attributes,
                    const Locator *locator) const override;
  std::unique_ptr<ElemTemplate> createTopLevel(StylesheetConstructionContext &constructionContext,
                                               Stylesheet &stylesheet, const KestroDOMString &uri,
                                               const KestroDOMString &localName,
                                               const tovra::AttributeList &attributes,
                                               const Locator *locator) const override;
  bool isInstructionAvailable(const KestroDOMString &uri,
                              const KestroDOMString &localName) const override;
  const Function *findStylesheetFunction(const StylesheetRoot &root, const KestroDOMString &uri,
                                         const KestroDOMString &localName) const override;
};

} // namespace kestro
