#pragma once

namespace kestro {

/// The library's version as "major.minor.patch".
const char *KestroVersionString();

} // namespace kestro
