// The largest or smallest number value of a node-set, for math:max, math:min,
// math:highest and math:lowest.
#pragma once

namespace kestro {

class MutableNodeRefList;
class NodeRefListBase;
class XPathExecutionContext;

class ExtremeValue {
public:
  /// The largest (or, with `highest` false, the smallest) number value of `nodes`: NaN
  /// when the set is empty or any value is NaN. When `holders` is given it receives the
  /// nodes with that value, in the order of `nodes` (none when the result is NaN).
  static double find(XPathExecutionContext &executionContext, const NodeRefListBase &nodes,
                     bool highest, MutableNodeRefList *holders);
};

} // namespace kestro
