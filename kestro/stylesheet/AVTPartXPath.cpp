/*
 * Runs the compiled expression with the caller's context and resolver, passing the shared result
 * string straight through so no temporary is made here.
 */
#include "kestro/stylesheet/AVTPartXPath.hpp"

#include "kestro/xpath/XPath.hpp"

namespace kestro {

void AVTPartXPath::evaluate(KestroDOMString &result, KestroNode *contextNode,
                            const PrefixResolver &resolver,
                            XPathExecutionContext &executionContext) const {
  m_path.execute(contextNode, resolver, executionContext, result);
}

} // namespace kestro
