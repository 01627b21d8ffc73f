/*
 * Defines the virtual destructor through which AVT deletes its parts by base pointer.
 */
#include "kestro/stylesheet/AVTPart.hpp"

namespace kestro {

AVTPart::~AVTPart() = default;

} // namespace kestro
