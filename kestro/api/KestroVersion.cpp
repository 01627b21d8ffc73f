/*
 * Hands back the version text the build passes in as a macro.
 */
#include "kestro/api/KestroVersion.hpp"

#ifndef KESTRO_VERSION_STRING
#error "KESTRO_VERSION_STRING comes from the build (the project version)"
#endif

namespace kestro {

const char *KestroVersionString() { return KESTRO_VERSION_STRING; }

} // namespace kestro
