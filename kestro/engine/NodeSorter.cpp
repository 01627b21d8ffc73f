#include "kestro/engine/NodeSorter.hpp"

#include "kestro/dom/DOMServices.hpp"
#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/foundation/DoubleSupport.hpp"
#include "kestro/xpath/MutableNodeRefList.hpp"
#include "kestro/xpath/XPath.hpp"

#include "kestro/foundation/KestroUTF16.hpp"

#include <algorithm>
#include <clocale>
#include <cwchar>
#include <locale.h>
#include <numeric>

namespace kestro {

bool NodeSorter::makeCollationKey(Value &value, std::vector<wchar_t> &wide) {
  // The locale collationCompare uses, so that keys and comparisons agree.
  const locale_t locale = DOMStringHelper::collationLocale();
  if (locale == static_cast<locale_t>(nullptr)) {
    return false;
  }
  // Up to the first NUL, surrogate pairs joined: the text as the collation sees it.
  const KestroDOMChar *const units = value.text.c_str();
  const KestroDOMString::size_type length = KestroDOMString::length(units);
  wide.clear();
  wide.reserve(static_cast<std::size_t>(length) + 1);
  for (KestroDOMString::size_type i = 0; i < length; ++i) {
    const KestroDOMChar c = units[i];
    if (KestroUTF16::isHighSurrogate(c) && i + 1 < length &&
        KestroUTF16::isLowSurrogate(units[i + 1])) {
      wide.push_back(static_cast<wchar_t>(KestroUTF16::joinSurrogates(c, units[i + 1])));
      ++i;
    } else {
      wide.push_back(static_cast<wchar_t>(c));
    }
  }
  wide.push_back(L'\0');
  std::vector<wchar_t> &key = value.collationKey;
  // Most locales' keys are a few times the text; one retry covers the rest.
  key.resize(wide.size() * 4 + 8);
  std::size_t needed = wcsxfrm_l(key.data(), wide.data(), key.size(), locale);
  if (needed >= key.size()) {
    key.resize(needed + 1);
    needed = wcsxfrm_l(key.data(), wide.data(), key.size(), locale);
  }
  key.resize(needed + 1);
  key[needed] = L'\0';
  return true;
}

int NodeSorter::compareNumbers(double x, double y) {
  const bool xNaN = DoubleSupport::isNaN(x);
  const bool yNaN = DoubleSupport::isNaN(y);
  if (xNaN || yNaN) {
    return xNaN == yNaN ? 0 : (xNaN ? -1 : 1);
  }
  return x < y ? -1 : (x > y ? 1 : 0);
}

void NodeSorter::sort(StylesheetExecutionContext &executionContext, MutableNodeRefList &list) {
  const std::size_t count = list.getLength();
  if (m_keys.empty() || count < 2) {
    return;
  }
  m_nodeCount = count;
  m_values.assign(m_keys.size() * count, Value());
  {
    const StylesheetExecutionContext::ContextNodeListScope scope(executionContext, list);
    std::vector<wchar_t> wide;
    for (std::size_t k = 0; k < m_keys.size(); ++k) {
      const NodeSortKey &key = m_keys[k];
      const XPath *const select = key.getSelectPattern();
      for (std::size_t i = 0; i < count; ++i) {
        KestroNode *const node = list.item(i);
        Value &value = m_values[k * count + i];
        // The key is the string of the value; a number key is that string converted,
        // so a boolean result is NaN, not 0 or 1.
        if (select != nullptr) {
          select->execute(node, key.getPrefixResolver(), list, executionContext, value.text);
        } else {
          DOMServices::getNodeData(*node, executionContext, value.text);
        }
        if (key.getTreatAsNumbers()) {
          value.number = DoubleSupport::toDouble(value.text, m_memoryManager);
          value.text.clear();
        } else if (makeCollationKey(value, wide)) {
          value.text.clear();
        }
      }
    }
  }
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), std::size_t(0));
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return compare(executionContext, a, b) < 0;
  });
  std::vector<KestroNode *> nodes(count);
  for (std::size_t i = 0; i < count; ++i) {
    nodes[i] = list.item(order[i]);
  }
  list.clear();
  for (KestroNode *node : nodes) {
    list.addNode(node);
  }
  m_values.clear();
}

int NodeSorter::compare(StylesheetExecutionContext &, std::size_t a, std::size_t b) const {
  for (std::size_t k = 0; k < m_keys.size(); ++k) {
    const NodeSortKey &key = m_keys[k];
    const Value &x = m_values[k * m_nodeCount + a];
    const Value &y = m_values[k * m_nodeCount + b];
    // Equal keys are common (sorting on a column with repeated values) and equal under
    // any collation: they are told apart without one.
    int result = key.getTreatAsNumbers()     ? compareNumbers(x.number, y.number)
                 : !x.collationKey.empty() ? std::wcscmp(x.collationKey.data(),
                                                         y.collationKey.data())
                 : x.text == y.text        ? 0
                                           : collationCompare(x.text, y.text);
    if (result != 0) {
      return key.getDescending() ? -result : result;
    }
  }
  return 0;
}

} // namespace kestro
