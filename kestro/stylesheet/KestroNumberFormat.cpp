/*
 * Writes integers and doubles as decimal text and, when grouping is on, puts a separator between
 * groups of digits. The narrower integer overloads widen step by step to the long long forms;
 * these and the double form write the plain number and pass it to groupLeadingDigits, which cuts
 * out the digit run, has applyGrouping build a grouped copy and splices that back. The settings
 * are read during each call, so they must be in place before format is called.
 */
#include "kestro/stylesheet/KestroNumberFormat.hpp"

#include "kestro/foundation/DOMStringHelper.hpp"

#include <new>

namespace kestro {

const KestroDOMChar KestroNumberFormat::s_defaultGroupingSeparator[] = u",";

KestroNumberFormat::KestroNumberFormat(MemoryManager &manager)
    : m_memoryManager(manager), m_groupingSeparator(s_defaultGroupingSeparator, manager) {}

KestroNumberFormat::~KestroNumberFormat() = default;

KestroDOMString &KestroNumberFormat::format(unsigned long long value, KestroDOMString &result) {
  result.clear();
  NumberToDOMString(value, result);
  return groupLeadingDigits(result);
}

KestroDOMString &KestroNumberFormat::format(long long value, KestroDOMString &result) {
  result.clear();
  NumberToDOMString(value, result);
  return groupLeadingDigits(result);
}

KestroDOMString &KestroNumberFormat::format(unsigned long value, KestroDOMString &result) {
  // The call is virtual, so a subclass that overrides the unsigned long long form changes this one
  // and the unsigned int form too.
  return format(static_cast<unsigned long long>(value), result);
}

KestroDOMString &KestroNumberFormat::format(long value, KestroDOMString &result) {
  return format(static_cast<long long>(value), result);
}

KestroDOMString &KestroNumberFormat::format(unsigned int value, KestroDOMString &result) {
  return format(static_cast<unsigned long>(value), result);
}

KestroDOMString &KestroNumberFormat::format(int value, KestroDOMString &result) {
  return format(static_cast<long>(value), result);
}

KestroDOMString &KestroNumberFormat::format(double value, KestroDOMString &result) {
  result.clear();
  NumberToDOMString(value, result);
  return groupLeadingDigits(result);
}

bool KestroNumberFormat::isGroupingUsed() const { return m_groupingUsed; }

void KestroNumberFormat::setGroupingUsed(bool used) { m_groupingUsed = used; }

void KestroNumberFormat::setGroupingSize(unsigned long size) { m_groupingSize = size; }

void KestroNumberFormat::setGroupingSeparator(const KestroDOMString &separator) {
  m_groupingSeparator = separator;
}

KestroDOMString &KestroNumberFormat::applyGrouping(const KestroDOMString &digits,
                                                   KestroDOMString &result) const {
  result.clear();
  const KestroDOMString::size_type length = digits.length();
  // An empty text or a zero size must leave here: below, length - 1 would wrap around and the size
  // is a divisor.
  if (!m_groupingUsed || m_groupingSize == 0 || length == 0 || m_groupingSeparator.empty()) {
    result.append(digits);
    return result;
  }
  // Seven digits in groups of 3 need (7 - 1) / 3 = 2 separators, six digits only one.
  result.reserve(length + static_cast<KestroDOMString::size_type>((length - 1) / m_groupingSize *
                                                                  m_groupingSeparator.length()));
  for (KestroDOMString::size_type index = 0; index < length; ++index) {
    const KestroDOMString::size_type remaining = length - index;
    // Index 0 is skipped because "123456" has 6 digits remaining there, a multiple of 3, and would
    // otherwise start with a separator.
    if (index != 0 && remaining % m_groupingSize == 0) {
      result.append(m_groupingSeparator);
    }
    result.push_back(digits[index]);
  }
  return result;
}

KestroDOMString &KestroNumberFormat::groupLeadingDigits(KestroDOMString &text) const {
  if (!m_groupingUsed || m_groupingSize == 0) {
    return text;
  }
  KestroDOMString::size_type start = 0;
  if (start < text.length() && text[start] == u'-') {
    ++start;
  }
  KestroDOMString::size_type end = start;
  while (end < text.length() && text[end] >= u'0' && text[end] <= u'9') {
    ++end;
  }
  if (end - start <= m_groupingSize) {
    return text;
  }
  // applyGrouping clears its result before reading the digits, so it works on copies while text
  // still holds the sign and the tail. For "-1234.5", start is 1 and end is 5: "-" and "1,234" and
  // ".5" are joined.
  KestroDOMString digits(text, m_memoryManager, start, end - start);
  KestroDOMString grouped(m_memoryManager);
  applyGrouping(digits, grouped);
  KestroDOMString rebuilt(text, m_memoryManager, 0, start);
  rebuilt.append(grouped);
  rebuilt.append(text, end, text.length() - end);
  text.assign(rebuilt);
  return text;
}

KestroNumberFormat *KestroNumberFormat::create(MemoryManager &manager) {
  void *storage = manager.allocate(sizeof(KestroNumberFormat));
  try {
    return ::new (storage) KestroNumberFormat(manager);
  } catch (...) {
    // No object exists when the constructor throws, so destroy() cannot be used and the raw
    // storage is given back here.
    manager.deallocate(storage);
    throw;
  }
}

void KestroNumberFormat::destroy(KestroNumberFormat *format) noexcept {
  if (format == nullptr) {
    return;
  }
  // The manager must be fetched first, since the member that refers to it is gone once the
  // destructor has run.
  MemoryManager &manager = format->m_memoryManager;
  format->~KestroNumberFormat();
  manager.deallocate(format);
}

} // namespace kestro
