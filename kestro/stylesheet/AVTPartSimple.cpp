/*
 * Appends the stored text as it is; context, resolver and execution context play no role.
 */
#include "kestro/stylesheet/AVTPartSimple.hpp"

namespace kestro {

void AVTPartSimple::evaluate(KestroDOMString &result, KestroNode *, const PrefixResolver &,
                             XPathExecutionContext &) const {
  result.append(m_text);
}

} // namespace kestro
