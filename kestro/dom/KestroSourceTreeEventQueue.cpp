/*
 * Passes byte blocks from a producer thread to a consumer thread and back for reuse. A block goes
 * through take(), submit(), next() and release(), then returns to the free list or is deleted. One
 * mutex guards the lists, the in-flight count and the flags; m_filled wakes the consumer and
 * m_emptied the producer. fail() ends the producer's wait, cancel() ends both.
 */
#include "kestro/dom/KestroSourceTreeEventQueue.hpp"

#include <algorithm>
#include <memory>

namespace kestro {

// With 8 blocks in flight the batch is 8 / 4 = 2; with 3 the division gives 0 and is raised to 1.
// m_blocksInFlight must stay declared before m_wakeBatch, which is computed from it.
KestroSourceTreeEventQueue::KestroSourceTreeEventQueue(std::size_t blockSize,
                                                       std::size_t blocksInFlight)
    : m_blockSize(blockSize), m_blocksInFlight(std::max<std::size_t>(blocksInFlight, 1)),
      // A quarter of the blocks, so that the producer is still well ahead of its limit
      // when the consumer wakes.
      m_wakeBatch(std::max<std::size_t>(m_blocksInFlight / 4, 1)) {}

// m_all lists blocks in any state, so both threads must be done with theirs by now.
KestroSourceTreeEventQueue::~KestroSourceTreeEventQueue() {
  for (Block *block : m_all) {
    delete[] block->data;
    delete block;
  }
}

KestroSourceTreeEventQueue::Block *KestroSourceTreeEventQueue::allocate(std::size_t size) {
  // Reserving first means push_back cannot throw once the data exists, so no buffer is lost.
  m_all.reserve(m_all.size() + 1);
  auto block = std::make_unique<Block>();
  block->capacity = std::max(size, m_blockSize);
  block->data = new unsigned char[block->capacity];
  m_all.push_back(block.get());
  return block.release();
}

KestroSourceTreeEventQueue::Block *KestroSourceTreeEventQueue::take(std::size_t size) {
  std::unique_lock<std::mutex> guard(m_lock);
  if (!m_failure && !m_cancelled && m_inFlight >= m_blocksInFlight) {
    // Every block is out: a consumer waiting for a whole batch must take what there is.
    m_producerWaiting = true;
    if (m_consumerWaiting) {
      m_filled.notify_one();
    }
    m_emptied.wait(guard,
                   [this] { return m_failure || m_cancelled || m_inFlight < m_blocksInFlight; });
    m_producerWaiting = false;
  }
  // Tested after the wait, so a failure that ended it is thrown; a cancel alone does not throw and
  // still yields a block.
  if (m_failure) {
    std::rethrow_exception(m_failure);
  }
  Block *block = nullptr;
  if (size <= m_blockSize && !m_free.empty()) {
    block = m_free.back();
    m_free.pop_back();
  } else {
    // Only an outsized record needs a block of its own size, given back once it has
    // been read.
    block = allocate(size);
  }
  block->used = 0;
  block->last = false;
  ++m_inFlight;
  return block;
}

void KestroSourceTreeEventQueue::submit(Block *block) {
  bool wake = false;
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    m_full.push_back(block);
    // Decided under the lock, because after unlocking the consumer may already have taken and
    // released the block.
    wake = m_consumerWaiting && (m_full.size() >= m_wakeBatch || block->last);
  }
  if (wake) {
    m_filled.notify_one();
  }
}

KestroSourceTreeEventQueue::Block *KestroSourceTreeEventQueue::next() {
  std::unique_lock<std::mutex> guard(m_lock);
  // Sleeps only when nothing is queued: a single ready block is returned without waiting for a
  // batch.
  if (!m_cancelled && m_full.empty()) {
    m_consumerWaiting = true;
    m_filled.wait(guard, [this] {
      return m_cancelled || m_full.size() >= m_wakeBatch ||
             (!m_full.empty() && (m_full.back()->last || m_producerWaiting));
    });
    m_consumerWaiting = false;
  }
  if (m_cancelled) {
    return nullptr;
  }
  Block *const block = m_full.front();
  m_full.pop_front();
  return block;
}

void KestroSourceTreeEventQueue::release(Block *block) {
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    if (block->capacity > m_blockSize) {
      // Removed from m_all before deletion, or the destructor would free it twice.
      m_all.erase(std::find(m_all.begin(), m_all.end(), block));
      delete[] block->data;
      delete block;
    } else {
      m_free.push_back(block);
    }
    --m_inFlight;
  }
  m_emptied.notify_one();
}

void KestroSourceTreeEventQueue::fail(std::exception_ptr failure) {
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    // The first failure is kept; later ones are ignored.
    if (!m_failure) {
      m_failure = std::move(failure);
    }
  }
  m_emptied.notify_all();
}

void KestroSourceTreeEventQueue::cancel() {
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    m_cancelled = true;
  }
  m_filled.notify_all();
  m_emptied.notify_all();
}

bool KestroSourceTreeEventQueue::cancelled() const {
  const std::lock_guard<std::mutex> guard(m_lock);
  return m_cancelled;
}

std::exception_ptr KestroSourceTreeEventQueue::failure() const {
  const std::lock_guard<std::mutex> guard(m_lock);
  return m_failure;
}

} // namespace kestro
