/*
 * Scans a node-set once, holding the best number so far and, on request, the nodes that share it.
 * A better value replaces the held nodes, an equal one joins them, and a NaN ends the scan.
 */
#include "kestro/extensions/ExtremeValue.hpp"

#include "kestro/foundation/DoubleSupport.hpp"
#include "kestro/xpath/MutableNodeRefList.hpp"
#include "kestro/xpath/XObject.hpp"

namespace kestro {

double ExtremeValue::find(XPathExecutionContext &executionContext, const NodeRefListBase &nodes,
                          bool highest, MutableNodeRefList *holders) {
  double best = DoubleSupport::getNaN();
  for (NodeRefListBase::size_type i = 0; i < nodes.getLength(); ++i) {
    KestroNode *const node = nodes.item(i);
    const double value = XObject::number(executionContext, *node);
    if (DoubleSupport::isNaN(value)) {
      // One value that is not a number leaves no extreme at all.
      if (holders != nullptr) {
        holders->clear();
      }
      return value;
    }
    const bool better =
        highest ? DoubleSupport::greaterThan(value, best) : DoubleSupport::lessThan(value, best);
    // The first value is taken unconditionally, since no comparison with the initial NaN can
    // succeed. With `highest` and values 3, 7, 7, the holders become the first node, then the
    // second, then the second and third.
    if (i == 0 || better) {
      best = value;
      if (holders != nullptr) {
        holders->clear();
        holders->addNode(node);
      }
    } else if (holders != nullptr && DoubleSupport::equal(value, best)) {
      holders->addNode(node);
    }
  }
  return best;
}

} // namespace kestro
