// xsl:number
#pragma once

#include "kestro/stylesheet/ElemTemplateElement.hpp"

#include <cstdint>
#include <vector>

namespace kestro {

class AVT;
class KestroNode;
class NumberFormattingInteger;
class XPath;

/// Writes a formatted number: the value expression's, or the position of the
/// current node (level single), of it and its ancestors (multiple) or among all
/// earlier nodes (any), counted by the count pattern (by default, nodes of the
/// current node's kind and name) after the nearest node matching from. Counts are
/// remembered in the execution context's CountersTable, so numbering a long list in
/// document order does not walk back to its start for every item.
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
  bool matchesCount(StylesheetExecutionContext &executionContext, KestroNode &node,
                    const KestroNode &current) const;
  bool matchesFrom(StylesheetExecutionContext &executionContext, KestroNode &node) const;
  /// One plus the preceding siblings of `node` the count pattern matches.
  std::uint64_t siblingNumber(StylesheetExecutionContext &executionContext, KestroNode &node,
                              const KestroNode &current) const;
  /// The nodes up to `current` (ancestors included) the count pattern matches, after
  /// the nearest earlier node matching from.
  std::uint64_t anyLevelNumber(StylesheetExecutionContext &executionContext,
                               KestroNode &current) const;
  /// The numbers of the current node by level, count and from; for level single or
  /// multiple, empty when no ancestor-or-self is counted.
  void countNumbers(StylesheetExecutionContext &executionContext, KestroNode &current,
                    std::vector<NumberFormattingInteger> &numbers) const;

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
