#include "tovra/util/PlatformUtils.hpp"

namespace tovra::detail {

void initParserBackend() {}
void terminateParserBackend() {}

} // namespace tovra::detail
