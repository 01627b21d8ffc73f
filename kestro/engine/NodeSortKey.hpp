// One key of a sort.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"

namespace kestro {

class PrefixResolver;
class XPath;

/// One xsl:sort key, its attribute value templates already evaluated: the select
/// expression (null for the node's own string value), whether the values compare as
/// numbers, the order, the case order and the language. Plain value, copyable.
class NodeSortKey {
public:
  enum eCaseOrder { eDefault = 0, eLowerFirst = 1, eUpperFirst = 2 };

  NodeSortKey(const XPath *selectPattern, bool treatAsNumbers, bool descending,
              eCaseOrder caseOrder, const KestroDOMString &language,
              const PrefixResolver &prefixResolver);

  const XPath *getSelectPattern() const { return m_selectPattern; }
  bool getTreatAsNumbers() const { return m_treatAsNumbers; }
  bool getDescending() const { return m_descending; }
  eCaseOrder getCaseOrder() const { return m_caseOrder; }
  const PrefixResolver &getPrefixResolver() const { return *m_prefixResolver; }
  const KestroDOMString &getLanguageString() const { return m_language; }

private:
  const XPath *m_selectPattern;
  bool m_treatAsNumbers;
  bool m_descending;
  eCaseOrder m_caseOrder;
  const PrefixResolver *m_prefixResolver;
  KestroDOMString m_language;
};

} // namespace kestro
