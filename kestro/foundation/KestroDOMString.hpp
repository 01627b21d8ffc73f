// The library's UTF-16 string.
#pragma once

#include "kestro/foundation/KestroDOMChar.hpp"
#include "kestro/foundation/KestroDOMException.hpp"
#include "kestro/foundation/KestroMemMgrs.hpp"
#include "kestro/foundation/KestroVector.hpp"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>

namespace kestro {

/// A string of UTF-16 code units bound to the MemoryManager given at
/// construction (the default manager otherwise); every allocation and free of
/// its buffer goes through that manager. Lengths, indexes and comparisons
/// count code units: surrogate pairs are never combined.
///
/// The buffer is either empty or holds length() + 1 units, the last one a zero
/// terminator, so c_str() is always a terminated array and never null.
///
/// Operations taking a start and a count clamp them to the string like the
/// standard library does: `npos` (or any count past the end) means "to the end".
class KestroDOMString {
public:
  using size_type = std::uint32_t;
  using value_type = KestroDOMChar;
  using reference = KestroDOMChar &;
  using const_reference = const KestroDOMChar &;
  using iterator = KestroDOMChar *;
  using const_iterator = const KestroDOMChar *;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;
  using WideCharVectorType = KestroVector<KestroDOMChar>;
  using CharVectorType = KestroVector<char>;

  static constexpr size_type npos = 0xFFFFFFFFu;

  /// Thrown when text cannot be converted to or from the local code page.
  class TranscodingError : public KestroDOMException {
  public:
    TranscodingError() noexcept : KestroDOMException(TRANSCODING_ERR) {}
    ~TranscodingError() override;
  };

  // --- construction ---------------------------------------------------------------------
  explicit KestroDOMString(MemoryManager &manager = KestroMemMgrs::getDefault());
  /// A copy of `source` [start, start + count), bound to `manager`.
  KestroDOMString(const KestroDOMString &source,
                  MemoryManager &manager = KestroMemMgrs::getDefault(), size_type start = 0,
                  size_type count = npos);
  /// Takes over the buffer and the manager of `source`, which is left empty.
  KestroDOMString(KestroDOMString &&source) noexcept;
  /// `count` units, or up to the terminator when `count` is npos.
  explicit KestroDOMString(const KestroDOMChar *units,
                           MemoryManager &manager = KestroMemMgrs::getDefault(),
                           size_type count = npos);
  /// Local-code-page bytes; throws TranscodingError when they do not convert.
  explicit KestroDOMString(const char *bytes, MemoryManager &manager = KestroMemMgrs::getDefault(),
                           size_type count = npos);
  KestroDOMString(size_type count, KestroDOMChar unit,
                  MemoryManager &manager = KestroMemMgrs::getDefault());
  ~KestroDOMString() = default;

  /// A new string with the same text, allocated from and bound to `manager`;
  /// destroy it with `delete`, which frees through that manager.
  KestroDOMString *clone(MemoryManager &manager) const;

  MemoryManager &getMemoryManager() const noexcept { return m_data.getMemoryManager(); }

  // --- access -------------------------------------------------------------------------------
  size_type size() const noexcept { return m_size; }
  size_type length() const noexcept { return m_size; }
  bool empty() const noexcept { return m_size == 0; }
  /// Units that fit without reallocating, not counting the terminator.
  size_type capacity() const noexcept {
    return m_data.capacity() == 0 ? 0 : static_cast<size_type>(m_data.capacity() - 1);
  }
  size_type max_size() const noexcept { return npos; }

  const KestroDOMChar *c_str() const noexcept {
    return m_data.empty() ? &s_emptyUnit : m_data.data();
  }
  const KestroDOMChar *data() const noexcept { return c_str(); }

  /// Throws std::out_of_range when `index` is not below length().
  reference at(size_type index);
  const_reference at(size_type index) const;
  reference operator[](size_type index) noexcept { return m_data[index]; }
  const_reference operator[](size_type index) const noexcept { return c_str()[index]; }
  reference back() noexcept { return m_data[m_size - 1]; }
  const_reference back() const noexcept { return m_data[m_size - 1]; }
  reference front() noexcept { return m_data[0]; }
  const_reference front() const noexcept { return c_str()[0]; }

  iterator begin() noexcept { return m_data.begin(); }
  const_iterator begin() const noexcept { return c_str(); }
  iterator end() noexcept { return m_data.begin() + m_size; }
  const_iterator end() const noexcept { return c_str() + m_size; }
  reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
  const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
  reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
  const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

  // --- assignment ---------------------------------------------------------------------------
  /// Copies the text; this string keeps its own manager.
  KestroDOMString &operator=(const KestroDOMString &other) { return assign(other); }
  /// Steals the buffer when both strings share a manager, copies otherwise.
  KestroDOMString &operator=(KestroDOMString &&other);
  KestroDOMString &operator=(const KestroDOMChar *units) { return assign(units); }
  KestroDOMString &operator=(const char *bytes) { return assign(bytes); }
  KestroDOMString &operator=(KestroDOMChar unit) { return assign(1, unit); }

  KestroDOMString &assign(const KestroDOMString &source);
  KestroDOMString &assign(const KestroDOMString &source, size_type start, size_type count);
  KestroDOMString &assign(const KestroDOMChar *units, size_type count = npos);
  KestroDOMString &assign(const char *bytes, size_type count = npos);
  KestroDOMString &assign(size_type count, KestroDOMChar unit);
  template <class InputIt, class = std::enable_if_t<!std::is_integral<InputIt>::value>>
  KestroDOMString &assign(InputIt first, InputIt last) {
    clear();
    insert(end(), first, last);
    return *this;
  }

  // --- appending ----------------------------------------------------------------------------
  KestroDOMString &append(const KestroDOMString &source) {
    return append(source.c_str(), source.length());
  }
  KestroDOMString &append(const KestroDOMString &source, size_type start, size_type count);
  KestroDOMString &append(const KestroDOMChar *units, size_type count = npos) {
    // A run that fits the room already there: no call out of line.
    const WideCharVectorType::size_type used = m_data.size();
    if (count != npos && used != 0 && count <= m_data.capacity() - used && units != nullptr) {
      m_data.resize(used + count);
      KestroDOMChar *buffer = m_data.data();
      std::memmove(buffer + m_size, units, count * sizeof(KestroDOMChar));
      m_size += count;
      buffer[m_size] = 0;
      return *this;
    }
    return appendUnits(units, count);
  }
  KestroDOMString &append(const char *bytes, size_type count = npos);
  KestroDOMString &append(size_type count, KestroDOMChar unit);
  void push_back(KestroDOMChar unit) {
    // Room for the unit and the terminator: no call out of line.
    if (!m_data.empty() && m_data.size() < m_data.capacity()) {
      m_data.back() = unit;
      m_data.push_back(0);
      ++m_size;
      return;
    }
    pushBackGrowing(unit);
  }

  KestroDOMString &operator+=(const KestroDOMString &source) { return append(source); }
  KestroDOMString &operator+=(const KestroDOMChar *units) { return append(units); }
  KestroDOMString &operator+=(KestroDOMChar unit) {
    push_back(unit);
    return *this;
  }

  // --- insertion ----------------------------------------------------------------------------
  // Inserting at an index past the end appends.
  KestroDOMString &insert(size_type position, const KestroDOMString &source);
  KestroDOMString &insert(size_type position, const KestroDOMString &source, size_type start,
                          size_type count);
  KestroDOMString &insert(size_type position, const KestroDOMChar *units, size_type count);
  KestroDOMString &insert(size_type position, size_type count, KestroDOMChar unit);

  /// Inserts one unit and answers the iterator to it (valid after reallocation).
  template <class It, class = std::enable_if_t<std::is_same<It, iterator>::value ||
                                               std::is_same<It, const_iterator>::value>>
  iterator insert(It position, KestroDOMChar unit) {
    const size_type index = indexOf(position);
    insertUnits(index, &unit, 1);
    return begin() + index;
  }

  template <class It, class = std::enable_if_t<std::is_same<It, iterator>::value ||
                                               std::is_same<It, const_iterator>::value>>
  void insert(It position, size_type count, KestroDOMChar unit) {
    insert(indexOf(position), count, unit);
  }

  template <class It, class InputIt,
            class = std::enable_if_t<(std::is_same<It, iterator>::value ||
                                      std::is_same<It, const_iterator>::value) &&
                                     !std::is_integral<InputIt>::value>>
  void insert(It position, InputIt first, InputIt last) {
    size_type index = indexOf(position);
    if constexpr (std::is_convertible<InputIt, const KestroDOMChar *>::value) {
      const auto count = std::distance(first, last);
      if (count > 0) {
        insertUnits(index, first, checkedCount(count));
      }
      return;
    }
    KestroDOMString text(getMemoryManager());
    for (; first != last; ++first) {
      text.push_back(static_cast<KestroDOMChar>(*first));
    }
    insertUnits(index, text.c_str(), text.length());
  }

  // --- removal ------------------------------------------------------------------------------
  KestroDOMString &erase(size_type start = 0, size_type count = npos);

  template <class It, class = std::enable_if_t<std::is_same<It, iterator>::value ||
                                               std::is_same<It, const_iterator>::value>>
  iterator erase(It position) {
    const size_type index = indexOf(position);
    erase(index, 1);
    return begin() + index;
  }

  template <class It, class = std::enable_if_t<std::is_same<It, iterator>::value ||
                                               std::is_same<It, const_iterator>::value>>
  iterator erase(It first, It last) {
    const size_type index = indexOf(first);
    erase(index, static_cast<size_type>(last - first));
    return begin() + index;
  }

  /// Empties the string and keeps the allocation.
  void clear() noexcept;
  void resize(size_type count, KestroDOMChar fill = 0);
  /// Allocates exactly count + 1 units when the allocation is smaller.
  void reserve(size_type count);
  /// Exchanges buffers, managers and lengths.
  void swap(KestroDOMString &other) noexcept;

  // --- substrings and comparison -------------------------------------------------------
  /// Assigns [start, start + count) to `result` and answers it.
  KestroDOMString &substr(KestroDOMString &result, size_type start = 0,
                          size_type count = npos) const;

  /// Lexicographic by code unit: negative, 0 or positive.
  int compare(const KestroDOMString &other) const noexcept;
  int compare(size_type start, size_type count, const KestroDOMString &other) const noexcept;
  int compare(size_type start, size_type count, const KestroDOMString &other, size_type otherStart,
              size_type otherCount) const noexcept;
  int compare(const KestroDOMChar *units) const noexcept;
  int compare(size_type start, size_type count, const KestroDOMChar *units,
              size_type unitCount = npos) const noexcept;

  static bool equals(const KestroDOMString &lhs, const KestroDOMString &rhs) noexcept;
  static bool equals(const KestroDOMString &lhs, const KestroDOMChar *rhs) noexcept;
  static bool equals(const KestroDOMChar *lhs, const KestroDOMString &rhs) noexcept;
  static bool equals(const KestroDOMChar *lhs, const KestroDOMChar *rhs) noexcept;
  static bool equals(const KestroDOMChar *lhs, size_type lhsLength, const KestroDOMChar *rhs,
                     size_type rhsLength) noexcept;

  // --- hashing and conversion ---------------------------------------------------------
  size_type hash() const noexcept { return hash(c_str(), m_size); }
  /// h = h * 38 + (h >> 24) + unit over the units, plus one (wrapping).
  static size_type hash(const KestroDOMChar *units, size_type count) noexcept;

  /// The text in the local code page followed by one zero byte, in `bytes`
  /// (replacing its contents). Throws TranscodingError when it does not convert.
  void transcode(CharVectorType &bytes) const;

  /// Rebinds to `manager` with new contents (the old buffer is freed first
  /// through the old manager).
  void reset(MemoryManager &manager, const char *bytes);
  void reset(MemoryManager &manager, const KestroDOMChar *units);

  static size_type length(const KestroDOMChar *units) noexcept;
  static size_type length(const char *bytes) noexcept;

private:
  template <class It> size_type indexOf(It position) const noexcept {
    return static_cast<size_type>(position - const_cast<KestroDOMString *>(this)->begin());
  }
  static size_type checkedCount(std::ptrdiff_t count);
  static size_type clampCount(size_type length, size_type start, size_type count) noexcept {
    return start >= length ? 0 : (count > length - start ? length - start : count);
  }
  bool isInside(const KestroDOMChar *units) const noexcept;
  /// Makes room for `units` units plus the terminator, growing geometrically.
  void ensureCapacity(size_type units);
  void insertUnits(size_type position, const KestroDOMChar *units, size_type count);
  void pushBackGrowing(KestroDOMChar unit);
  KestroDOMString &appendUnits(const KestroDOMChar *units, size_type count);
  void setLength(size_type length);

  static const KestroDOMChar s_emptyUnit;

  WideCharVectorType m_data;
  size_type m_size = 0;
};

inline bool operator==(const KestroDOMString &lhs, const KestroDOMString &rhs) noexcept {
  return KestroDOMString::equals(lhs, rhs);
}
inline bool operator==(const KestroDOMString &lhs, const KestroDOMChar *rhs) noexcept {
  return KestroDOMString::equals(lhs, rhs);
}
inline bool operator==(const KestroDOMChar *lhs, const KestroDOMString &rhs) noexcept {
  return KestroDOMString::equals(lhs, rhs);
}
inline bool operator!=(const KestroDOMString &lhs, const KestroDOMString &rhs) noexcept {
  return !(lhs == rhs);
}
inline bool operator!=(const KestroDOMString &lhs, const KestroDOMChar *rhs) noexcept {
  return !(lhs == rhs);
}
inline bool operator!=(const KestroDOMChar *lhs, const KestroDOMString &rhs) noexcept {
  return !(lhs == rhs);
}
inline bool operator<(const KestroDOMString &lhs, const KestroDOMString &rhs) noexcept {
  return lhs.compare(rhs) < 0;
}

inline void swap(KestroDOMString &lhs, KestroDOMString &rhs) noexcept { lhs.swap(rhs); }

/// Hash function object for unordered containers keyed by strings.
struct KestroDOMStringHashFunction {
  std::size_t operator()(const KestroDOMString &key) const noexcept { return key.hash(); }
};

/// Equality function object matching KestroDOMStringHashFunction.
struct KestroDOMStringEqualsFunction {
  bool operator()(const KestroDOMString &lhs, const KestroDOMString &rhs) const noexcept {
    return KestroDOMString::equals(lhs, rhs);
  }
};

} // namespace kestro
