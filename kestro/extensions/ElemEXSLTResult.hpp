// func:result: the value of a stylesheet function.
#pragma once

#include "kestro/stylesheet/ElemTemplateElement.hpp"
#include "kestro/xpath/KestroQNameByValue.hpp"

#include <vector>

namespace kestro {

class ElemEXSLTFunction;
class XPath;

/// Gives the running call of its func:function its value: the `select` expression,
/// else a result tree fragment of the content, else the empty string.
///
/// Checked when the stylesheet is finished: it must stand inside a func:function, not
/// inside a variable or parameter binding there, and only xsl:fallback may follow it.
/// A call in which a second func:result runs fails.
class ElemEXSLTResult : public ElemTemplateElement {
public:
  ElemEXSLTResult(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
                  const KestroDOMString &name, const AttributeListType &attributes,
                  const Locator *locator);
  ~ElemEXSLTResult() override;

  void postConstruction(StylesheetConstructionContext &constructionContext) override;
  void execute(StylesheetExecutionContext &executionContext) const override;

private:
  [[noreturn]] void misplaced(StylesheetConstructionContext &constructionContext,
                              const KestroDOMChar *why) const;

  const XPath *m_select = nullptr;
  const ElemEXSLTFunction *m_function = nullptr;
  /// The variables and parameters in scope here, inside the function.
  std::vector<KestroQNameByValue> m_visibleVariables;
};

} // namespace kestro
