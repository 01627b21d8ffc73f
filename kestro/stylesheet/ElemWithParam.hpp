// xsl:with-param
#pragma once

#include "kestro/stylesheet/ElemTemplateElement.hpp"
#include "kestro/xpath/KestroQNameByReference.hpp"
#include "kestro/xpath/XObjectPtr.hpp"

#include <utility>
#include <vector>

namespace kestro {

class XPath;

/// A parameter passed by xsl:apply-templates or xsl:call-template. Its value is
/// computed in the caller's context, before the called template starts.
class ElemWithParam : public ElemTemplateElement {
public:
  using ParamVectorType = std::vector<std::pair<const KestroQName *, XObjectPtr>>;

  ElemWithParam(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
                const AttributeListType &attributes, const Locator *locator);
  ~ElemWithParam() override;

  const KestroQName &getNameQName() const { return m_name; }
  XObjectPtr getValue(StylesheetExecutionContext &executionContext) const;
  void execute(StylesheetExecutionContext &executionContext) const override;

  /// The values of the xsl:with-param children of `caller`, in order.
  static void evaluateParams(StylesheetExecutionContext &executionContext,
                             const ElemTemplateElement &caller, ParamVectorType &params);
  /// Binds `params` as passed parameters in the current context.
  static void pushParams(StylesheetExecutionContext &executionContext,
                         const ParamVectorType &params);

private:
  KestroQNameByReference m_name;
  const XPath *m_select = nullptr;
};

} // namespace kestro
