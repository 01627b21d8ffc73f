#include "kestro/dom/KestroDocument.hpp"

#include <atomic>

namespace kestro {

KestroDocument::~KestroDocument() = default;

bool KestroDocument::getNamespaceNodes(const KestroElement &, KestroNode *const *&nodes,
                                       std::size_t &count) const {
  nodes = nullptr;
  count = 0;
  return false;
}

std::uint64_t KestroDocument::allocateDocumentNumber() {
  // Documents may be made on several threads at once (one transformer per thread).
  static std::atomic<std::uint64_t> s_next{1};
  return s_next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace kestro
