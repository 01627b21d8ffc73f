// Memory blocks for a large source tree, touched ahead of need on a thread of their own.
#pragma once

#include "kestro/foundation/ArenaMemoryManager.hpp"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>

namespace kestro {

/// Keeps a few blocks allocated from a memory manager, with every page of each already
/// written once, for the thread that builds a large tree. Fresh memory costs a page
/// fault per page at its first write, which for a large tree is as much time as building
/// it; taken from here, the builder finds its pages in place, and the faults are paid on
/// this object's thread instead, while the builder works.
///
/// takeBlock never waits: when no block is ready (or the size is not the block size),
/// the caller allocates as usual. The manager must allow allocation from any thread.
class KestroSourceTreeBlockPrefaulter : public ArenaMemoryManager::BlockSource {
public:
  KestroSourceTreeBlockPrefaulter(MemoryManager &manager, std::size_t blockSize,
                                  std::size_t blocksAhead);
  /// Stops the thread and frees the blocks nobody took.
  ~KestroSourceTreeBlockPrefaulter();

  KestroSourceTreeBlockPrefaulter(const KestroSourceTreeBlockPrefaulter &) = delete;
  KestroSourceTreeBlockPrefaulter &operator=(const KestroSourceTreeBlockPrefaulter &) = delete;

  /// Starts the thread; throws std::system_error when no thread can be had.
  void start();
  /// Stops the thread (waiting for it) and frees the blocks nobody took; takeBlock gives
  /// nothing after.
  void stop() noexcept;

  /// A ready block of `size` bytes from the manager, now the caller's, or null.
  char *takeBlock(std::size_t size) noexcept override;

private:
  void run() noexcept;

  MemoryManager &m_manager;
  const std::size_t m_blockSize;
  const std::size_t m_blocksAhead;
  std::mutex m_lock;
  std::condition_variable m_wanted;
  std::deque<char *> m_ready;
  bool m_stopping = false;
  std::thread m_thread;
};

} // namespace kestro
