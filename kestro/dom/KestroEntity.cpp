/*
 * Supplies the entity interface's destructor, which has no members to release.
 */
#include "kestro/dom/KestroEntity.hpp"

namespace kestro {

KestroEntity::~KestroEntity() = default;

} // namespace kestro
