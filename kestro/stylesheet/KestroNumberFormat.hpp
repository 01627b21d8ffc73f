// The decimal writer that xsl:number uses for decimal format tokens.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"

namespace kestro {

/// Writes whole numbers in ASCII decimal, optionally with a grouping separator inserted
/// between groups of digits counted from the right (1234567 with "," and 3 gives
/// "1,234,567"). Grouping is off until setGroupingUsed(true); a size of 0 means no
/// grouping. A minus sign is never grouped.
///
/// One formatter is made per formatted number (through the execution context's factory),
/// so it carries the settings of a single xsl:number evaluation and no other state.
/// Hosts may derive from it; every `format` form replaces the contents of `result` and
/// answers it.
class KestroNumberFormat {
public:
  /// ",".
  static const KestroDOMChar s_defaultGroupingSeparator[];

  explicit KestroNumberFormat(MemoryManager &manager);
  virtual ~KestroNumberFormat();

  KestroNumberFormat(const KestroNumberFormat &) = delete;
  KestroNumberFormat &operator=(const KestroNumberFormat &) = delete;

  virtual KestroDOMString &format(unsigned long long value, KestroDOMString &result);
  virtual KestroDOMString &format(long long value, KestroDOMString &result);
  virtual KestroDOMString &format(unsigned long value, KestroDOMString &result);
  virtual KestroDOMString &format(long value, KestroDOMString &result);
  virtual KestroDOMString &format(unsigned int value, KestroDOMString &result);
  virtual KestroDOMString &format(int value, KestroDOMString &result);
  /// The XPath string of the number (no exponent), its integer digits grouped.
  virtual KestroDOMString &format(double value, KestroDOMString &result);

  virtual bool isGroupingUsed() const;
  virtual void setGroupingUsed(bool used);
  virtual void setGroupingSize(unsigned long size);
  virtual void setGroupingSeparator(const KestroDOMString &separator);

  /// `result` = `digits` with the grouping separator before every group of the grouping
  /// size, counted from the right; a copy of `digits` when grouping is off, the size is
  /// 0 or the text is empty. Every unit of `digits` counts as one digit, so a caller may
  /// pass digits of another script. `digits` and `result` may not be the same string.
  KestroDOMString &applyGrouping(const KestroDOMString &digits, KestroDOMString &result) const;

  unsigned long getGroupingSize() const noexcept { return m_groupingSize; }
  const KestroDOMString &getGroupingSeparator() const noexcept { return m_groupingSeparator; }
  MemoryManager &getMemoryManager() const noexcept { return m_memoryManager; }

  /// A new formatter built in storage from `manager`; destroy it with destroy().
  static KestroNumberFormat *create(MemoryManager &manager);
  /// Destroys a formatter made by create(). Null is ignored.
  static void destroy(KestroNumberFormat *format) noexcept;
  struct Deleter {
    void operator()(KestroNumberFormat *format) const noexcept { destroy(format); }
  };

private:
  /// Groups the run of digits that follows an optional '-' in `text`, in place.
  KestroDOMString &groupLeadingDigits(KestroDOMString &text) const;

  MemoryManager &m_memoryManager;
  bool m_groupingUsed = false;
  KestroDOMString m_groupingSeparator;
  unsigned long m_groupingSize = 3;
};

} // namespace kestro
