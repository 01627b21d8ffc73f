// xsl:number
#pragma once

#include "kestro/stylesheet/ElemTemplateElement.hpp"

namespace kestro {

class AVT;
class XPath;

/// Writes a formatted number: the value expression's, or the position of the
/// current node counted by level, count and from. The attributes are read and
/// checked here. At run time a `value` is formatted by the number formatting of the
/// numbering machinery; counting source nodes is refused with a clear error until
/// the counters are there.
class ElemNumber : public ElemTemplateElement {
public:
  enum eLevel { eSingle = 0, eMultiple = 1, eAny = 2 };

  ElemNumber(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
             const AttributeListType &attributes, const Locator *locator, unsigned long id);
  ~ElemNumber() override;

  unsigned long getId() const { return m_id; }
  eLevel getLevel() const { return m_level; }
  const XPath *getCountMatchPattern() const { return m_countMatchPattern; }
  const XPath *getFromMatchPattern() const { return m_fromMatchPattern; }
  const XPath *getValueExpression() const { return m_valueExpr; }
  const AVT *getFormat() const { return m_format; }
  const AVT *getLang() const { return m_lang; }
  const AVT *getLetterValue() const { return m_letterValue; }
  const AVT *getGroupingSeparator() const { return m_groupingSeparator; }
  const AVT *getGroupingSize() const { return m_groupingSize; }

  bool childTypeAllowed(int token) const override;
  void execute(StylesheetExecutionContext &executionContext) const override;

private:
  unsigned long m_id;
  eLevel m_level = eSingle;
  const XPath *m_countMatchPattern = nullptr;
  const XPath *m_fromMatchPattern = nullptr;
  const XPath *m_valueExpr = nullptr;
  const AVT *m_format = nullptr;
  const AVT *m_lang = nullptr;
  const AVT *m_letterValue = nullptr;
  const AVT *m_groupingSeparator = nullptr;
  const AVT *m_groupingSize = nullptr;
};

} // namespace kestro
