// A print writer that collects its text in a string.
#pragma once

#include "kestro/serializer/PrintWriter.hpp"

namespace kestro {

/// Appends everything to a caller's string (borrowed); bytes are read as local-code-page
/// text (bytes that do not convert become '?', one per character, so a report is never
/// lost because of its text). println appends "\n"; flush and close do nothing.
class DOMStringPrintWriter : public PrintWriter {
public:
  explicit DOMStringPrintWriter(KestroDOMString &target);
  ~DOMStringPrintWriter() override;

  KestroDOMString &getString() const noexcept { return *m_target; }
  void setString(KestroDOMString &target) noexcept { m_target = &target; }

  bool checkError() const override;
  void close() override;
  void flush() override;

  using PrintWriter::write;
  void write(const KestroDOMString &text, size_type start = 0, size_type length = npos) override;
  void write(KestroDOMChar unit) override;
  void write(const KestroDOMChar *units, size_type start, size_type length) override;
  void write(const char *bytes, size_type start, size_type length) override;

private:
  KestroDOMString *m_target;
};

} // namespace kestro
