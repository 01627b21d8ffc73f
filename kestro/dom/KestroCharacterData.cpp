/*
 * Gives the character data interface its out-of-line destructor, which derived destructors call.
 */
#include "kestro/dom/KestroCharacterData.hpp"

namespace kestro {

KestroCharacterData::~KestroCharacterData() = default;

} // namespace kestro
