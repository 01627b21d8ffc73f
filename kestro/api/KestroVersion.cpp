#include "kestro/api/KestroVersion.hpp"

namespace kestro {

const char *KestroVersionString() { return "0.1.0"; }

} // namespace kestro
