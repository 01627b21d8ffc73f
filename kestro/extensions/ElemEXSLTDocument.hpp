// exsl:document: a result written to a further file.
#pragma once

#include "kestro/stylesheet/ElemTemplateElement.hpp"

#include <vector>

namespace kestro {

class AVT;

/// Runs its content into a file of its own, serialized with the output attributes
/// it carries (method, version, encoding, omit-xml-declaration, standalone,
/// doctype-public, doctype-system, indent, media-type; all attribute value
/// templates, like href). Absent attributes take the defaults of xsl:output, not
/// the main result's settings. Where the file may go is KestroFurtherResultFile's
/// business; the file appears only when its whole content was written.
class ElemEXSLTDocument : public ElemTemplateElement {
public:
  ElemEXSLTDocument(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
                    const KestroDOMString &name, const AttributeListType &attributes,
                    const Locator *locator);
  ~ElemEXSLTDocument() override;

  void execute(StylesheetExecutionContext &executionContext) const override;

private:
  enum eAttribute {
    eHref,
    eMethod,
    eVersion,
    eEncoding,
    eOmitXMLDeclaration,
    eStandalone,
    eDoctypePublic,
    eDoctypeSystem,
    eIndent,
    eMediaType,
    eAttributeCount
  };

  const AVT *m_attributes[eAttributeCount] = {};
};

} // namespace kestro
