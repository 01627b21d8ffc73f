// Keeps the small blocks a thread frees for its own next allocations of the same size.
#pragma once

#include <malloc.h>
#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace kestro::cli {

/// A transform allocates and frees small objects by the million: expression values,
/// node lists, strings, the nodes of result tree fragments. The C library keeps only a
/// handful of freed blocks of each size for the thread that freed them; the rest go back
/// to the shared heap, under its lock, and come out of it again moments later, from
/// wherever they happen to lie. This cache keeps many more of them, per thread and per
/// size, so that the next block of a size is the one just freed: no lock, and memory that
/// is still in the processor's cache.
///
/// Sizes are those of the C library's own blocks: a block of `n` bytes takes `n` plus an
/// 8-byte header, rounded up to 16, at least 32, and offers that size less the header.
/// Blocks of up to `s_largest` bytes are asked for at exactly such a size, so the cache
/// wastes nothing beside them. A freed block goes back to the list of the size its usable
/// length can serve, which the C library tells from the block itself, so a block from
/// anywhere is placed safely. A thread holds at most `s_heldBytes` in its lists; what it
/// holds when it ends goes back to the C library.
class BlockCache {
public:
  static constexpr std::size_t s_step = 16;
  static constexpr std::size_t s_header = 8;
  static constexpr std::size_t s_largest = 4096;
  static constexpr std::size_t s_sizes = (s_largest + s_header + s_step - 1) / s_step + 1;
  static constexpr std::size_t s_heldBytes = std::size_t(16) << 20;

  /// A block of at least `size` bytes, or null when the C library has none.
  static void *allocate(std::size_t size) noexcept {
    if (size <= s_largest) {
      const std::size_t slot = size <= 24 ? 2 : (size + s_header + s_step - 1) / s_step;
      Lists &lists = mine();
      if (Free *block = lists.first[slot]) {
        lists.first[slot] = block->next;
        lists.held -= slot * s_step;
        return block;
      }
      return std::malloc(slot * s_step - s_header);
    }
    return std::malloc(size);
  }

  /// Takes back a block from allocate (or from the C library).
  static void release(void *p) noexcept {
    if (p == nullptr) {
      return;
    }
    // A block of `usable` bytes serves every size whose slot is at most this one.
    const std::size_t slot = (malloc_usable_size(p) + s_header) / s_step;
    if (slot >= 2 && slot < s_sizes) {
      Lists &lists = mine();
      if (lists.held + slot * s_step <= s_heldBytes && lists.ready()) {
        Free *block = static_cast<Free *>(p);
        block->next = lists.first[slot];
        lists.first[slot] = block;
        lists.held += slot * s_step;
        return;
      }
    }
    std::free(p);
  }

  /// Allocates as operator new must: the new-handler is called until memory is found,
  /// and std::bad_alloc is thrown when there is no handler.
  static void *allocateOrThrow(std::size_t size) {
    for (;;) {
      if (void *p = allocate(size)) {
        return p;
      }
      std::new_handler handler = std::get_new_handler();
      if (handler == nullptr) {
        throw std::bad_alloc();
      }
      handler();
    }
  }

private:
  struct Free {
    Free *next;
  };

  // Plain data, so that reaching it costs no check of whether it was constructed; the
  // key below empties the lists when the thread ends.
  struct Lists {
    Free *first[s_sizes];
    std::size_t held;
    bool registered;

    // Blocks are kept only once the thread will give them back at its end.
    bool ready() {
      if (!registered) {
        registered = pthread_setspecific(key(), this) == 0;
      }
      return registered;
    }
  };

  static Lists &mine() noexcept {
    static thread_local Lists lists;
    return lists;
  }

  static pthread_key_t key() {
    static const pthread_key_t made = [] {
      pthread_key_t k;
      // Without a key no block is ever kept (ready() stays false).
      return pthread_key_create(&k, &BlockCache::empty) == 0 ? k : s_noKey;
    }();
    return made;
  }

  static constexpr pthread_key_t s_noKey = ~pthread_key_t(0);

  static void empty(void *raw) {
    Lists &lists = *static_cast<Lists *>(raw);
    for (Free *&first : lists.first) {
      while (Free *block = first) {
        first = block->next;
        std::free(block);
      }
    }
    lists.held = 0;
    lists.registered = false;
  }
};

} // namespace kestro::cli
