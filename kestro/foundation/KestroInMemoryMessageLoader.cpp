/*
 * Looks up message texts by handing the base class's catalogue reader a fallback text owned by the
 * loader.
 */
#include "kestro/foundation/KestroInMemoryMessageLoader.hpp"

namespace kestro {

KestroInMemoryMessageLoader::KestroInMemoryMessageLoader(MemoryManager &manager)
    : m_unknownMessage(u"The message was not found in the message library.", manager) {}

KestroInMemoryMessageLoader::~KestroInMemoryMessageLoader() = default;

bool KestroInMemoryMessageLoader::loadMsg(KestroMessages::Codes code, KestroDOMChar *buffer,
                                          size_type size) {
  // An unknown code still gives true; false means a null buffer or zero size.
  return loadFromCatalogue(code, m_unknownMessage.c_str(), buffer, size);
}

} // namespace kestro
