#include "kestro/dom/KestroSourceTreeBlockPrefaulter.hpp"

namespace kestro {

namespace {

// One write per page faults the whole block in; a smaller step than the page size only
// writes some pages twice.
constexpr std::size_t s_pageStep = 4096;

} // namespace

KestroSourceTreeBlockPrefaulter::KestroSourceTreeBlockPrefaulter(MemoryManager &manager,
                                                                 std::size_t blockSize,
                                                                 std::size_t blocksAhead)
    : m_manager(manager), m_blockSize(blockSize),
      m_blocksAhead(blocksAhead == 0 ? 1 : blocksAhead) {}

KestroSourceTreeBlockPrefaulter::~KestroSourceTreeBlockPrefaulter() { stop(); }

void KestroSourceTreeBlockPrefaulter::start() {
  m_thread = std::thread([this] { run(); });
}

void KestroSourceTreeBlockPrefaulter::stop() noexcept {
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    m_stopping = true;
  }
  m_wanted.notify_all();
  if (m_thread.joinable()) {
    m_thread.join();
  }
  for (char *block : m_ready) {
    m_manager.deallocate(block);
  }
  m_ready.clear();
}

char *KestroSourceTreeBlockPrefaulter::takeBlock(std::size_t size) noexcept {
  if (size != m_blockSize) {
    return nullptr;
  }
  char *block = nullptr;
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    if (m_ready.empty()) {
      return nullptr;
    }
    block = m_ready.front();
    m_ready.pop_front();
  }
  m_wanted.notify_one();
  return block;
}

void KestroSourceTreeBlockPrefaulter::run() noexcept {
  for (;;) {
    {
      std::unique_lock<std::mutex> guard(m_lock);
      m_wanted.wait(guard, [this] { return m_stopping || m_ready.size() < m_blocksAhead; });
      if (m_stopping) {
        return;
      }
    }
    char *block = nullptr;
    try {
      block = static_cast<char *>(m_manager.allocate(m_blockSize));
    } catch (...) {
      // Out of memory here is no failure of the build: the builder allocates its own
      // blocks, and reports the shortage itself if there is one.
      return;
    }
    for (std::size_t offset = 0; offset < m_blockSize; offset += s_pageStep) {
      static_cast<volatile char *>(block)[offset] = 0;
    }
    const std::lock_guard<std::mutex> guard(m_lock);
    if (m_stopping) {
      m_manager.deallocate(block);
      return;
    }
    m_ready.push_back(block);
  }
}

} // namespace kestro
