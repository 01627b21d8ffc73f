/*
 * Answers true to isWhitespace by type, without examining the string.
 */
#include "kestro/dom/KestroSourceTreeTextIWS.hpp"

namespace kestro {

KestroSourceTreeTextIWS::~KestroSourceTreeTextIWS() = default;

bool KestroSourceTreeTextIWS::isWhitespace() const { return true; }

} // namespace kestro
