// Blocks of recorded parser events passed from the parsing thread to the thread that
// builds the source tree.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <vector>

namespace kestro {

/// A bounded queue of byte blocks between one producer and one consumer. Blocks are
/// recycled: the producer fills one, submits it, and takes another that the consumer has
/// released, so a long parse runs through the same few blocks (which stay in the cache)
/// and the producer waits when it is too far ahead. Whatever the consumer fails with is
/// kept and thrown to the producer at its next take(); cancel() stops both sides.
///
/// A consumer that has caught up sleeps until a few blocks are ready (or the last one, or
/// the producer has to wait), not just one: waking a sleeping thread costs the producer
/// a system call, and a consumer faster than its producer would otherwise be woken for
/// every block.
class KestroSourceTreeEventQueue {
public:
  struct Block {
    unsigned char *data = nullptr;
    std::size_t capacity = 0;
    std::size_t used = 0;
    /// The producer's last block: the consumer ends after it.
    bool last = false;
  };

  KestroSourceTreeEventQueue(std::size_t blockSize, std::size_t blocksInFlight);
  ~KestroSourceTreeEventQueue();

  KestroSourceTreeEventQueue(const KestroSourceTreeEventQueue &) = delete;
  KestroSourceTreeEventQueue &operator=(const KestroSourceTreeEventQueue &) = delete;

  // Producer side.

  /// An empty block of at least `size` bytes. Waits while every block is in flight;
  /// throws what the consumer failed with, if it has.
  Block *take(std::size_t size);
  /// Hands a filled block to the consumer.
  void submit(Block *block);

  // Consumer side.

  /// The next submitted block, waiting for one; null once the queue is cancelled.
  Block *next();
  /// Gives a block back for the producer to fill again.
  void release(Block *block);
  /// Records why the consumer stopped; the producer throws it.
  void fail(std::exception_ptr failure);

  // Either side.

  /// Wakes and stops both sides; blocks not yet consumed are dropped.
  void cancel();
  bool cancelled() const;
  /// What the consumer failed with, or null.
  std::exception_ptr failure() const;

private:
  Block *allocate(std::size_t size);

  const std::size_t m_blockSize;
  const std::size_t m_blocksInFlight;
  mutable std::mutex m_lock;
  std::condition_variable m_filled;
  std::condition_variable m_emptied;
  std::deque<Block *> m_full;
  std::vector<Block *> m_free;
  /// Every block made, for the destructor.
  std::vector<Block *> m_all;
  /// Blocks taken by the producer and not yet released by the consumer.
  std::size_t m_inFlight = 0;
  /// How many full blocks wake a consumer that has caught up.
  const std::size_t m_wakeBatch;
  bool m_consumerWaiting = false;
  bool m_producerWaiting = false;
  bool m_cancelled = false;
  std::exception_ptr m_failure;
};

} // namespace kestro
