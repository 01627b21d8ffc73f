/*
 * Creates helpers in the caller's memory manager; the DOM support is built on the liaison, so the
 * liaison must be constructed first.
 */
#include "kestro/api/TovraDOMParsedSourceHelper.hpp"

namespace kestro {

TovraDOMParsedSourceHelper *TovraDOMParsedSourceHelper::create(MemoryManager &manager) {
  return new (&manager) TovraDOMParsedSourceHelper(manager);
}

TovraDOMParsedSourceHelper::TovraDOMParsedSourceHelper(MemoryManager &manager)
    : m_parserLiaison(manager), m_domSupport(m_parserLiaison) {}

TovraDOMParsedSourceHelper::~TovraDOMParsedSourceHelper() = default;

} // namespace kestro
