// A character writer that also prints values as text.
#pragma once

#include "kestro/foundation/ProblemListenerWriter.hpp"
#include "kestro/serializer/Writer.hpp"

namespace kestro {

/// A Writer with print and println forms for strings, characters and numbers. It is
/// also the sink problem listeners write reports to, so a print writer can be handed
/// to any listener directly.
///
/// Numbers print as NumberToDOMString writes them (doubles in the XPath number form);
/// booleans as "true" and "false". println ends the line with s_newlineString and then
/// flushes. The print forms are implemented once here in terms of write(); the kinds
/// only supply the writes, flush and close.
class PrintWriter : public Writer, public ProblemListenerWriter {
public:
  explicit PrintWriter(bool autoFlush = false,
                       MemoryManager &manager = KestroMemMgrs::getDefault());
  ~PrintWriter() override;

  /// Whether an error has been seen. The library reports errors as exceptions, so the
  /// kinds here answer false; the operation is for writers that record errors instead.
  virtual bool checkError() const = 0;

  using Writer::write;

  virtual void print(bool value);
  virtual void print(char byte);
  /// A UTF-16 unit as a character, not as a number.
  virtual void print(KestroDOMChar unit);
  /// Bytes in the output's own encoding; npos means up to the terminator.
  virtual void print(const char *bytes, size_type length = npos);
  virtual void print(const KestroDOMChar *units, size_type length = npos);
  virtual void print(double value);
  virtual void print(long value);
  virtual void print(long long value);
  virtual void print(int value);
  void print(const KestroDOMString &text) override;

  virtual void println(bool value);
  virtual void println(char byte);
  virtual void println(KestroDOMChar unit);
  virtual void println(const char *bytes, size_type length = npos);
  virtual void println(const KestroDOMChar *units, size_type length = npos);
  virtual void println(double value);
  virtual void println(long value);
  virtual void println(long long value);
  virtual void println(int value);
  void println(const KestroDOMString &text) override;
  void println() override;

  bool getAutoFlush() const noexcept { return m_flushWanted; }
  MemoryManager &getMemoryManager() const noexcept { return m_memoryManager; }

  /// "\n".
  static const KestroDOMChar s_newlineString[];
  static const size_type s_newlineStringLength;

protected:
  const bool m_flushWanted;
  MemoryManager &m_memoryManager;

private:
  template <class Number> void printNumber(Number value);
};

} // namespace kestro
