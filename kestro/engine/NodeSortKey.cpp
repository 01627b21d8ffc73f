/*
 * Stores the settings of one sort key; the language is held by value, while the expression and the
 * prefix resolver are pointers and must outlive the key.
 */
#include "kestro/engine/NodeSortKey.hpp"

namespace kestro {

NodeSortKey::NodeSortKey(const XPath *selectPattern, bool treatAsNumbers, bool descending,
                         eCaseOrder caseOrder, const KestroDOMString &language,
                         const PrefixResolver &prefixResolver)
    : m_selectPattern(selectPattern), m_treatAsNumbers(treatAsNumbers),
      m_descending(descending), m_caseOrder(caseOrder), m_prefixResolver(&prefixResolver),
      m_language(language) {}

} // namespace kestro
