// xsl:template
#pragma once

#include "kestro/stylesheet/ElemTemplateElement.hpp"
#include "kestro/xpath/KestroQNameByReference.hpp"

namespace kestro {

class XPath;

/// A template rule or a named template. Its children run as the template's body
/// (runTemplate), with the node, parameters and context marker set up by the
/// instruction that chose it.
class ElemTemplate : public ElemTemplateElement {
public:
  ElemTemplate(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
               const AttributeListType &attributes, const Locator *locator);
  ~ElemTemplate() override;

  const XPath *getMatchPattern() const { return m_matchPattern; }
  const KestroDOMString &getMatchPatternText() const { return *m_matchText; }
  const KestroQName &getNameQName() const { return m_name; }
  const KestroQName &getMode() const { return m_mode; }
  /// The priority attribute; NaN when it was not a number.
  double getPriority() const { return m_priority; }
  bool hasPriority() const { return m_hasPriority; }

  bool childTypeAllowed(int token) const override;
  /// Runs the body as the current template rule (or, with `asRule` false, as a named
  /// template leaving the current rule alone), guarding the recursion depth.
  void runTemplate(StylesheetExecutionContext &executionContext, bool asRule) const;
  void execute(StylesheetExecutionContext &executionContext) const override;

private:
  const XPath *m_matchPattern = nullptr;
  // Pooled in the construction context, like the text the pattern keeps.
  const KestroDOMString *m_matchText = &KestroQName::s_emptyString;
  KestroQNameByReference m_name;
  KestroQNameByReference m_mode;
  double m_priority;
  bool m_hasPriority = false;
};

} // namespace kestro
