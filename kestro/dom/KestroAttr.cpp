#include "kestro/dom/KestroAttr.hpp"

namespace kestro {

KestroAttr::~KestroAttr() = default;

} // namespace kestro
