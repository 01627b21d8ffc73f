/*
 * Edits terminated text held in arena memory. Setting and appending are special cases of one
 * replace routine, which works in place when the result fits and otherwise moves to a new buffer.
 */
#include "tovra/dom/impl/DOMTextBuffer.hpp"

#include "tovra/dom/impl/DOMDocumentStorage.hpp"
#include "tovra/util/OutOfMemoryException.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tovra::impl {

namespace {
XMLCh *grow(DOMDocumentStorage &storage, XMLSize_t units) {
  // Keeps (units + 1) * sizeof(XMLCh) from wrapping round to a small allocation.
  if (units >= SIZE_MAX / sizeof(XMLCh) / 2) {
    throw OutOfMemoryException();
  }
  return static_cast<XMLCh *>(storage.allocate((units + 1) * sizeof(XMLCh)));
}
} // namespace

void DOMTextBuffer::assign(DOMDocumentStorage &storage, const XMLCh *s, XMLSize_t n) {
  replace(storage, 0, length, s, n);
}

void DOMTextBuffer::append(DOMDocumentStorage &storage, const XMLCh *s, XMLSize_t n) {
  replace(storage, length, 0, s, n);
}

void DOMTextBuffer::replace(DOMDocumentStorage &storage, XMLSize_t offset, XMLSize_t count,
                            const XMLCh *s, XMLSize_t n) {
  // Replacing 3 units at offset 1 of "hello" by "a" gives tail 1 and newLength 3, so the result is
  // "hao".
  const XMLSize_t tail = length - offset - count;
  if (n > SIZE_MAX / 4 - (length - count)) {
    throw OutOfMemoryException();
  }
  const XMLSize_t newLength = length - count + n;
  // Without the null test, an empty assignment to a new buffer would have no unit for the
  // terminator.
  if (newLength <= capacity && data != nullptr) {
    // `s` may point into our own data (appendData(getData())): move with memmove
    // in an order that never overwrites unread units.
    if (s >= data && s < data + capacity) {
      // Moving the tail in place could overwrite units that s still has to supply, so the result
      // is built elsewhere.
      XMLCh *fresh = grow(storage, newLength);
      std::memcpy(fresh, data, offset * sizeof(XMLCh));
      std::memcpy(fresh + offset, s, n * sizeof(XMLCh));
      std::memcpy(fresh + offset + n, data + offset + count, tail * sizeof(XMLCh));
      data = fresh;
      capacity = newLength;
    } else {
      // The tail moves first, because writing s would overwrite it when n exceeds count.
      std::memmove(data + offset + n, data + offset + count, tail * sizeof(XMLCh));
      if (n != 0) {
        std::memcpy(data + offset, s, n * sizeof(XMLCh));
      }
    }
  } else {
    XMLSize_t cap = newLength;
    // Only an append to existing text reserves room: a full buffer of 10 that gains 1 unit gets
    // 20, not 11.
    if (count == 0 && offset == length && length != 0) {
      cap = std::max(newLength, capacity * 2);
    }
    XMLCh *fresh = grow(storage, cap);
    if (data != nullptr) {
      std::memcpy(fresh, data, offset * sizeof(XMLCh));
      std::memcpy(fresh + offset + n, data + offset + count, tail * sizeof(XMLCh));
    }
    if (n != 0) {
      std::memcpy(fresh + offset, s, n * sizeof(XMLCh));
    }
    data = fresh;
    capacity = cap;
  }
  length = newLength;
  data[length] = 0;
}

} // namespace tovra::impl
