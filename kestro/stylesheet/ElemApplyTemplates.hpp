// xsl:apply-templates
#pragma once

#include "kestro/stylesheet/ElemForEach.hpp"
#include "kestro/stylesheet/ElemWithParam.hpp"
#include "kestro/xpath/KestroQNameByReference.hpp"

namespace kestro {

class ElemTemplate;
class KestroNode;
class MutableNodeRefList;

/// Chooses and runs a template for each selected node (by default the children of
/// the current node), in its mode and with its parameters. Nodes no template
/// matches get the built-in rules: elements and the root apply templates to their
/// children in the same mode, text and attributes are copied, the rest produce
/// nothing.
class ElemApplyTemplates : public ElemForEach {
public:
  ElemApplyTemplates(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
                     const AttributeListType &attributes, const Locator *locator);
  ~ElemApplyTemplates() override;

  const KestroQName &getMode() const { return m_mode; }
  bool childTypeAllowed(int token) const override;
  void execute(StylesheetExecutionContext &executionContext) const override;

  /// Runs the best template for each node of `nodes` (with `nodes` as the context
  /// list) in `mode`; with `importsOf`, templates are taken only from the modules
  /// imported into it.
  static void transformNodes(StylesheetExecutionContext &executionContext,
                             const ElemTemplateElement *caller, const NodeRefListBase &nodes,
                             const KestroQName *mode, const ElemWithParam::ParamVectorType &params,
                             const Stylesheet *importsOf);
  /// Runs the best template for `node`, which is current and stands in the current
  /// context list.
  static void transformNode(StylesheetExecutionContext &executionContext,
                            const ElemTemplateElement *caller, KestroNode &node,
                            const KestroQName *mode, const ElemWithParam::ParamVectorType &params,
                            const Stylesheet *importsOf);
  /// Runs `tmpl` as a template rule or a named template, with `params` passed.
  static void runTemplate(StylesheetExecutionContext &executionContext, const ElemTemplate &tmpl,
                          const ElemWithParam::ParamVectorType &params, bool asRule);
  /// The built-in rule for `node` in `mode`.
  static void applyBuiltInRule(StylesheetExecutionContext &executionContext,
                               const ElemTemplateElement *caller, KestroNode &node,
                               const KestroQName *mode);
  /// The children of `node` that are not stripped whitespace, in document order.
  static void collectChildren(StylesheetExecutionContext &executionContext, KestroNode &node,
                              MutableNodeRefList &children);

private:
  KestroQNameByReference m_mode;
};

} // namespace kestro
