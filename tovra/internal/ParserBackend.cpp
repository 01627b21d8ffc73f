// Start and stop of the parsing back end. libxml2's global state is shared with any
// other user in the process: it is initialised once and never cleaned up here, and
// the only global hook replaced (the external entity loader) is put back on stop.
#include "tovra/internal/XmlParseDriver.hpp"
#include "tovra/util/PlatformUtils.hpp"

#include <libxml/parser.h>

namespace tovra::detail {

void initParserBackend() {
  xmlInitParser();
  installBackendHooks();
}

void terminateParserBackend() { removeBackendHooks(); }

} // namespace tovra::detail
