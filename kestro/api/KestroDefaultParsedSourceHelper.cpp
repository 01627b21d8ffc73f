/*
 * Builds a transform's helper in storage from the given manager. The DOM support is constructed on
 * the helper's own liaison, so m_parserLiaison must stay declared before m_domSupport: it is then
 * made first and destroyed last.
 */
#include "kestro/api/KestroDefaultParsedSourceHelper.hpp"

namespace kestro {

KestroDefaultParsedSourceHelper *
KestroDefaultParsedSourceHelper::create(const KestroSourceTreeDOMSupport &sourceDOMSupport,
                                        MemoryManager &manager) {
  return new (&manager) KestroDefaultParsedSourceHelper(sourceDOMSupport, manager);
}

KestroDefaultParsedSourceHelper::KestroDefaultParsedSourceHelper(
    const KestroSourceTreeDOMSupport &sourceDOMSupport, MemoryManager &manager)
    : m_parserLiaison(manager), m_domSupport(m_parserLiaison, sourceDOMSupport) {}

KestroDefaultParsedSourceHelper::~KestroDefaultParsedSourceHelper() = default;

} // namespace kestro
