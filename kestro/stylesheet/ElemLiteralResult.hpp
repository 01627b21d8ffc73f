// A literal result element.
#pragma once

#include "kestro/stylesheet/ElemUse.hpp"

#include <utility>
#include <vector>

namespace kestro {

class AVT;

/// An element of the stylesheet that is copied to the result: its name (after any
/// namespace alias), the namespace nodes in scope that are not excluded, its
/// attribute sets, its attributes (as attribute value templates) and then its
/// content. The namespaces to write are settled at post-construction, once every
/// alias and exclusion of the stylesheet is known.
class ElemLiteralResult : public ElemUse {
public:
  ElemLiteralResult(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
                    const KestroDOMString &name, const AttributeListType &attributes,
                    const Locator *locator);
  ~ElemLiteralResult() override;

  void postConstruction(StylesheetConstructionContext &constructionContext) override;
  void execute(StylesheetExecutionContext &executionContext) const override;

  const KestroDOMString &getResultName() const { return *m_resultName; }

protected:
  ElemLiteralResult(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
                    const KestroDOMString &name, const AttributeListType &attributes,
                    const Locator *locator, int token);

private:
  struct ResultAttribute {
    KestroDOMString name;
    const AVT *value;
  };
  void init(StylesheetConstructionContext &constructionContext,
            const AttributeListType &attributes);
  /// The result name of `name` after the alias of its namespace.
  KestroDOMString aliasedName(const KestroDOMString &name, bool isAttribute) const;
  /// Whether the enclosing literal result element declares exactly this.
  bool parentDeclares(const KestroDOMString &attributeName, const KestroDOMString &uri) const;

  // Both pooled: a stylesheet writes the same few names and namespaces many times.
  const KestroDOMString *m_resultName;
  std::vector<ResultAttribute> m_attributes;
  /// (attribute name "xmlns" or "xmlns:p", URI) to declare on the result element.
  std::vector<std::pair<KestroDOMString, KestroDOMString>> m_namespaceDecls;
  /// For an unprefixed result name: the namespace it is in (empty for none), which
  /// the result's default namespace must match.
  bool m_unprefixed = false;
  const KestroDOMString *m_ownDefaultNamespace = nullptr;
};

} // namespace kestro
