/*
 * Implements the string over a vector of units, m_data, and a separate length, m_size, which have
 * to change together: the vector is either empty or one unit longer than the text, for the
 * terminator. Callers' null pointers and npos counts are resolved first; insertUnits then applies
 * the length limit, copies sources that lie in its own buffer, and grows the storage.
 * Local-code-page bytes are converted straight into the vector or through a temporary string.
 * Comparisons take clamped ranges and end in compareUnits or a memcmp.
 */
#include "kestro/foundation/KestroDOMString.hpp"

#include "kestro/foundation/DOMStringHelper.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace kestro {

namespace {

// Compares unit by unit over the shorter length; only when that prefix is equal do the lengths
// decide. "ab" against "abc" gives -1, while "ab" against "ad" gives 98 - 100 = -2, so callers may
// rely on the sign but not on the magnitude.
int compareUnits(const KestroDOMChar *lhs, KestroDOMString::size_type lhsLength,
                 const KestroDOMChar *rhs, KestroDOMString::size_type rhsLength) noexcept {
  const KestroDOMString::size_type common = std::min(lhsLength, rhsLength);
  for (KestroDOMString::size_type i = 0; i < common; ++i) {
    if (lhs[i] != rhs[i]) {
      return static_cast<int>(lhs[i]) - static_cast<int>(rhs[i]);
    }
  }
  if (lhsLength == rhsLength) {
    return 0;
  }
  return lhsLength < rhsLength ? -1 : 1;
}

} // namespace

// c_str() points here while the buffer is empty, and compare() uses it in place of a null pointer,
// so it has to remain zero.
const KestroDOMChar KestroDOMString::s_emptyUnit = 0;

KestroDOMString::TranscodingError::~TranscodingError() = default;

KestroDOMString::KestroDOMString(MemoryManager &manager) : m_data(manager) {}

KestroDOMString::KestroDOMString(const KestroDOMString &source, MemoryManager &manager,
                                 size_type start, size_type count)
    : m_data(manager) {
  assign(source, start, count);
}

// The length is reset along with the moved buffer; otherwise the source would report units it no
// longer holds.
KestroDOMString::KestroDOMString(KestroDOMString &&source) noexcept
    : m_data(std::move(source.m_data)), m_size(source.m_size) {
  source.m_size = 0;
}

KestroDOMString::KestroDOMString(const KestroDOMChar *units, MemoryManager &manager,
                                 size_type count)
    : m_data(manager) {
  // Units of a known length, as tree builders hand them over: a new string cannot overlap
  // them, so one allocation of the exact size and one copy do.
  if (units != nullptr && count != 0 && count < npos - 1) {
    // One unit more than the text is reserved so that the terminator fits without a second
    // allocation: 3 units reserve 4. Zero units within the given count are copied as ordinary
    // text.
    const auto size = static_cast<WideCharVectorType::size_type>(count);
    m_data.reserve(size + 1);
    m_data.insert(m_data.end(), units, units + size);
    m_data.push_back(0);
    m_size = count;
    return;
  }
  // Null pointers, zero counts and npos end up here, where assign() measures the text or leaves
  // the string empty.
  assign(units, count);
}

KestroDOMString::KestroDOMString(const char *bytes, MemoryManager &manager, size_type count)
    : m_data(manager) {
  assign(bytes, count);
}

KestroDOMString::KestroDOMString(size_type count, KestroDOMChar unit, MemoryManager &manager)
    : m_data(manager) {
  assign(count, unit);
}

KestroDOMString *KestroDOMString::clone(MemoryManager &manager) const {
  void *storage = manager.allocate(sizeof(KestroDOMString));
  // If the copy throws, no object exists to be destroyed, but the raw storage still has to go back
  // to the manager it came from.
  try {
    return ::new (storage) KestroDOMString(*this, manager);
  } catch (...) {
    manager.deallocate(storage);
    throw;
  }
}

KestroDOMString::reference KestroDOMString::at(size_type index) {
  // The index equal to the length is refused too, although the terminator may be stored there.
  if (index >= m_size) {
    throw std::out_of_range("KestroDOMString::at");
  }
  return m_data[index];
}

KestroDOMString::const_reference KestroDOMString::at(size_type index) const {
  if (index >= m_size) {
    throw std::out_of_range("KestroDOMString::at");
  }
  return m_data[index];
}

KestroDOMString &KestroDOMString::operator=(KestroDOMString &&other) {
  if (this == &other) {
    return *this;
  }
  // A buffer must be freed through the manager that allocated it, so it cannot be taken over from
  // a string with another manager. In that case the source keeps its text.
  if (&getMemoryManager() != &other.getMemoryManager()) {
    return assign(other);
  }
  m_data = std::move(other.m_data);
  m_size = other.m_size;
  other.m_size = 0;
  return *this;
}

// --- assignment ---------------------------------------------------------------------------

KestroDOMString &KestroDOMString::assign(const KestroDOMString &source) {
  // Without this test, self-assignment would clear the text before copying it.
  if (this != &source) {
    clear();
    insertUnits(0, source.c_str(), source.m_size);
  }
  return *this;
}

KestroDOMString &KestroDOMString::assign(const KestroDOMString &source, size_type start,
                                         size_type count) {
  const size_type n = clampCount(source.m_size, start, count);
  if (this == &source) {
    // A self-assignment is cut in place. The tail goes first, because erasing the head would shift
    // the index start + n. "abcdef" with start 2 and count 3 becomes "abcde", then "cde". A start
    // past the end gives n = 0, and the second erase empties the string.
    if (n != m_size) {
      erase(start + n);
      erase(0, start);
    }
    return *this;
  }
  clear();
  if (n > 0) {
    insertUnits(0, source.c_str() + start, n);
  }
  return *this;
}

KestroDOMString &KestroDOMString::assign(const KestroDOMChar *units, size_type count) {
  if (units == nullptr) {
    clear();
    return *this;
  }
  if (count == npos) {
    count = length(units);
  }
  // Clearing would destroy units that lie in this buffer, so they are copied to a new string first
  // and the buffers exchanged.
  if (isInside(units)) {
    KestroDOMString copy(units, getMemoryManager(), count);
    swap(copy);
    return *this;
  }
  clear();
  insertUnits(0, units, count);
  return *this;
}

KestroDOMString &KestroDOMString::assign(const char *bytes, size_type count) {
  clear();
  // Null, a zero count and a leading zero byte all leave the string empty, since it has already
  // been cleared.
  if (bytes == nullptr || count == 0 || *bytes == 0) {
    return *this;
  }
  // The conversion writes directly into the buffer. On failure the string is emptied before the
  // throw, so the buffer and length agree again, but the previous text is lost.
  if (!TranscodeFromLocalCodePage(bytes, count, m_data, true)) {
    clear();
    throw TranscodingError();
  }
  // The converted buffer ends with the terminator, which does not count towards the length.
  m_size = m_data.empty() ? 0 : static_cast<size_type>(m_data.size() - 1);
  return *this;
}

KestroDOMString &KestroDOMString::assign(size_type count, KestroDOMChar unit) {
  clear();
  return append(count, unit);
}

// --- appending -----------------------------------------------------------------------------

KestroDOMString &KestroDOMString::append(const KestroDOMString &source, size_type start,
                                         size_type count) {
  const size_type n = clampCount(source.m_size, start, count);
  if (n > 0) {
    insertUnits(m_size, source.c_str() + start, n);
  }
  return *this;
}

KestroDOMString &KestroDOMString::appendUnits(const KestroDOMChar *units, size_type count) {
  if (units == nullptr) {
    return *this;
  }
  if (count == npos) {
    count = length(units);
  }
  insertUnits(m_size, units, count);
  return *this;
}

KestroDOMString &KestroDOMString::append(const char *bytes, size_type count) {
  if (bytes == nullptr || count == 0 || *bytes == 0) {
    return *this;
  }
  // An empty string can take the conversion directly. Otherwise the bytes are converted in a
  // temporary string, so a TranscodingError leaves the existing text unchanged.
  if (m_size == 0) {
    return assign(bytes, count);
  }
  KestroDOMString converted(bytes, getMemoryManager(), count);
  return append(converted);
}

KestroDOMString &KestroDOMString::append(size_type count, KestroDOMChar unit) {
  if (count == 0) {
    return *this;
  }
  // Subtracting from the limit avoids 32-bit wraparound: with a length of 4294967290 and a count
  // of 10, the sum would wrap to 4 and pass a plain check.
  if (count > npos - 1 - m_size) {
    throw std::length_error("KestroDOMString: too long");
  }
  const size_type oldSize = m_size;
  ensureCapacity(m_size + count);
  setLength(m_size + count);
  // The fill starts at the old length, so it also overwrites the old terminator; setLength has
  // already written the new one.
  std::fill(m_data.begin() + oldSize, m_data.begin() + m_size, unit);
  return *this;
}

// The slow path of push_back, taken when the buffer is empty or full.
void KestroDOMString::pushBackGrowing(KestroDOMChar unit) {
  if (m_data.empty()) {
    // A never-used buffer gets exactly what the unit and its terminator need.
    m_data.reserve(2);
    m_data.push_back(unit);
    m_data.push_back(0);
  } else {
    if (m_size >= npos - 1) {
      throw std::length_error("KestroDOMString: too long");
    }
    // The new unit takes the terminator's place and a new terminator follows, which is the step
    // that makes the vector grow.
    m_data.back() = unit;
    m_data.push_back(0);
  }
  ++m_size;
}

// --- insertion ----------------------------------------------------------------------------

KestroDOMString &KestroDOMString::insert(size_type position, const KestroDOMString &source) {
  // The source may be this very string: insertUnits recognises its own buffer and works from a
  // copy.
  insertUnits(position, source.c_str(), source.m_size);
  return *this;
}

KestroDOMString &KestroDOMString::insert(size_type position, const KestroDOMString &source,
                                         size_type start, size_type count) {
  const size_type n = clampCount(source.m_size, start, count);
  if (n > 0) {
    insertUnits(position, source.c_str() + start, n);
  }
  return *this;
}

KestroDOMString &KestroDOMString::insert(size_type position, const KestroDOMChar *units,
                                         size_type count) {
  if (units == nullptr) {
    return *this;
  }
  if (count == npos) {
    count = length(units);
  }
  insertUnits(position, units, count);
  return *this;
}

KestroDOMString &KestroDOMString::insert(size_type position, size_type count, KestroDOMChar unit) {
  if (count == 0) {
    return *this;
  }
  if (position >= m_size) {
    return append(count, unit);
  }
  const size_type oldSize = m_size;
  // The new units are appended and then rotated into place, so growth and the length check stay in
  // append(). Inserting two 'x' at 1 in "abcd" gives "abcdxx", then "axxbcd".
  append(count, unit);
  std::rotate(m_data.begin() + position, m_data.begin() + oldSize, m_data.begin() + m_size);
  return *this;
}

void KestroDOMString::insertUnits(size_type position, const KestroDOMChar *units, size_type count) {
  if (count == 0) {
    return;
  }
  if (count > npos - 1 - m_size) {
    throw std::length_error("KestroDOMString: too long");
  }
  if (isInside(units)) {
    // The source would move under us when the buffer grows or shifts.
    KestroDOMString copy(units, getMemoryManager(), count);
    // The copy has a buffer of its own, so this nested call does not take the same branch again.
    insertUnits(position, copy.c_str(), count);
    return;
  }
  if (position > m_size) {
    position = m_size;
  }
  const size_type newSize = m_size + count;
  // The strict comparison leaves one unit for the terminator: a new length of 7 needs a capacity
  // of at least 8. The resize therefore does not reallocate, and memcpy is allowed because
  // overlapping sources were handled above.
  if (position == m_size && newSize < m_data.capacity()) {
    // Appending into room already there: the common case of builders.
    m_data.resize(static_cast<WideCharVectorType::size_type>(newSize) + 1);
    KestroDOMChar *buffer = m_data.data();
    std::memcpy(buffer + m_size, units, count * sizeof(KestroDOMChar));
    buffer[newSize] = 0;
    m_size = newSize;
    return;
  }
  ensureCapacity(newSize);
  // An empty vector has no terminator yet, so one is added. Otherwise the insertion pushes the
  // existing terminator along, even when the position is the end of the text.
  if (m_data.empty()) {
    m_data.insert(m_data.end(), units, units + count);
    m_data.push_back(0);
  } else {
    m_data.insert(m_data.begin() + position, units, units + count);
  }
  m_size += count;
}

// --- removal and sizing -------------------------------------------------------------------

KestroDOMString &KestroDOMString::erase(size_type start, size_type count) {
  const size_type n = clampCount(m_size, start, count);
  if (n == 0) {
    return *this;
  }
  // Removing the whole text drops the terminator as well and leaves the buffer empty; a partial
  // removal moves the terminator down with the tail.
  if (n == m_size) {
    clear();
    return *this;
  }
  m_data.erase(m_data.begin() + start, m_data.begin() + start + n);
  m_size -= n;
  return *this;
}

void KestroDOMString::clear() noexcept {
  m_data.clear();
  m_size = 0;
}

void KestroDOMString::resize(size_type count, KestroDOMChar fill) {
  if (count < m_size) {
    setLength(count);
  } else if (count > m_size) {
    append(count - m_size, fill);
  }
}

void KestroDOMString::reserve(size_type count) {
  // Counts stop below npos because that value is reserved for "to the end".
  if (count >= npos) {
    throw std::length_error("KestroDOMString: too long");
  }
  m_data.reserve(static_cast<WideCharVectorType::size_type>(count) + 1);
}

void KestroDOMString::swap(KestroDOMString &other) noexcept {
  m_data.swap(other.m_data);
  std::swap(m_size, other.m_size);
}

void KestroDOMString::ensureCapacity(size_type units) {
  const WideCharVectorType::size_type needed =
      static_cast<WideCharVectorType::size_type>(units) + 1;
  const WideCharVectorType::size_type allocated = m_data.capacity();
  if (needed <= allocated) {
    return;
  }
  // Growing at least geometrically keeps appends amortised constant time; the
  // first allocation is exactly what is needed.
  m_data.reserve(allocated == 0 ? needed
                                : std::max(needed, WideCharVectorType::growOne(allocated)));
}

// Sets the length and terminator but gives added units no meaningful value; append() fills them.
// When shrinking "abcd" to 2, the vector keeps 'a', 'b', 'c', and the 'c' is then overwritten with
// zero.
void KestroDOMString::setLength(size_type length) {
  if (length == 0) {
    m_data.clear();
  } else {
    m_data.resize(static_cast<WideCharVectorType::size_type>(length) + 1);
    m_data[length] = 0;
  }
  m_size = length;
}

// The range includes the terminator, as the vector's size counts it. std::less and std::less_equal
// are used because they order pointers into unrelated arrays, which the built-in operators do not
// guarantee.
bool KestroDOMString::isInside(const KestroDOMChar *units) const noexcept {
  const KestroDOMChar *first = m_data.data();
  return first != nullptr && std::less_equal<const KestroDOMChar *>()(first, units) &&
         std::less<const KestroDOMChar *>()(units, first + m_data.size());
}

// Narrows an iterator distance to the 32-bit size type, rejecting negative values and anything
// that would reach npos.
KestroDOMString::size_type KestroDOMString::checkedCount(std::ptrdiff_t count) {
  if (count < 0 || static_cast<std::uint64_t>(count) >= npos) {
    throw std::length_error("KestroDOMString: too long");
  }
  return static_cast<size_type>(count);
}

// --- substrings and comparison -------------------------------------------------------

KestroDOMString &KestroDOMString::substr(KestroDOMString &result, size_type start,
                                         size_type count) const {
  // Passing this string as the result works, because assign() trims itself in place.
  return result.assign(*this, start, count);
}

int KestroDOMString::compare(const KestroDOMString &other) const noexcept {
  return compareUnits(c_str(), m_size, other.c_str(), other.m_size);
}

int KestroDOMString::compare(size_type start, size_type count,
                             const KestroDOMString &other) const noexcept {
  const size_type n = clampCount(m_size, start, count);
  // A start past the end is pulled back to the length, keeping the pointer within the buffer. For
  // "abc", start 5 gives offset 3 and n = 0, so an empty range is compared.
  return compareUnits(c_str() + std::min(start, m_size), n, other.c_str(), other.m_size);
}

int KestroDOMString::compare(size_type start, size_type count, const KestroDOMString &other,
                             size_type otherStart, size_type otherCount) const noexcept {
  const size_type n = clampCount(m_size, start, count);
  const size_type otherN = clampCount(other.m_size, otherStart, otherCount);
  return compareUnits(c_str() + std::min(start, m_size), n,
                      other.c_str() + std::min(otherStart, other.m_size), otherN);
}

int KestroDOMString::compare(const KestroDOMChar *units) const noexcept {
  // A null pointer compares as empty text; length() returns 0 for it.
  return compareUnits(c_str(), m_size, units == nullptr ? &s_emptyUnit : units, length(units));
}

int KestroDOMString::compare(size_type start, size_type count, const KestroDOMChar *units,
                             size_type unitCount) const noexcept {
  const size_type n = clampCount(m_size, start, count);
  if (units == nullptr) {
    units = &s_emptyUnit;
    unitCount = 0;
  } else if (unitCount == npos) {
    unitCount = length(units);
  }
  return compareUnits(c_str() + std::min(start, m_size), n, units, unitCount);
}

bool KestroDOMString::equals(const KestroDOMString &lhs, const KestroDOMString &rhs) noexcept {
  return equals(lhs.c_str(), lhs.m_size, rhs.c_str(), rhs.m_size);
}

bool KestroDOMString::equals(const KestroDOMString &lhs, const KestroDOMChar *rhs) noexcept {
  return equals(lhs.c_str(), lhs.m_size, rhs, length(rhs));
}

bool KestroDOMString::equals(const KestroDOMChar *lhs, const KestroDOMString &rhs) noexcept {
  return equals(lhs, length(lhs), rhs.c_str(), rhs.m_size);
}

bool KestroDOMString::equals(const KestroDOMChar *lhs, const KestroDOMChar *rhs) noexcept {
  return equals(lhs, length(lhs), rhs, length(rhs));
}

bool KestroDOMString::equals(const KestroDOMChar *lhs, size_type lhsLength,
                             const KestroDOMChar *rhs, size_type rhsLength) noexcept {
  if (lhsLength != rhsLength) {
    return false;
  }
  // The zero-length test comes first so that null pointers, whose length is 0, never reach memcmp.
  return lhsLength == 0 || std::memcmp(lhs, rhs, lhsLength * sizeof(KestroDOMChar)) == 0;
}

// --- hashing and conversion ---------------------------------------------------------

KestroDOMString::size_type KestroDOMString::hash(const KestroDOMChar *units,
                                                 size_type count) noexcept {
  // For "ab", h is 97, then 97 * 38 + 0 + 98 = 3784, and the result is 3785. Empty text hashes to
  // 1.
  size_type h = 0;
  for (size_type i = 0; i < count; ++i) {
    h = h * 38 + (h >> 24) + static_cast<size_type>(units[i]);
  }
  return h + 1;
}

void KestroDOMString::transcode(CharVectorType &bytes) const {
  if (!TranscodeToLocalCodePage(c_str(), m_size, bytes, true)) {
    throw TranscodingError();
  }
}

void KestroDOMString::reset(MemoryManager &manager, const char *bytes) {
  // The new text is complete before the swap, so a failed conversion leaves this string and its
  // manager as they were. After the swap, `fresh` owns the old buffer and releases it through the
  // old manager on return.
  KestroDOMString fresh(manager);
  fresh.assign(bytes);
  swap(fresh);
}

void KestroDOMString::reset(MemoryManager &manager, const KestroDOMChar *units) {
  KestroDOMString fresh(manager);
  // The units are copied while the old buffer still exists, so they may point into this string.
  fresh.assign(units);
  swap(fresh);
}

KestroDOMString::size_type KestroDOMString::length(const KestroDOMChar *units) noexcept {
  if (units == nullptr) {
    return 0;
  }
  const KestroDOMChar *end = units;
  while (*end != 0) {
    ++end;
  }
  return static_cast<size_type>(end - units);
}

KestroDOMString::size_type KestroDOMString::length(const char *bytes) noexcept {
  return bytes == nullptr ? 0 : static_cast<size_type>(std::strlen(bytes));
}

} // namespace kestro
