// A print writer that discards everything.
#pragma once

#include "kestro/serializer/PrintWriter.hpp"

namespace kestro {

// Overriding each write form is enough to silence the inherited print calls, since those reach the
// output through write alone.
class NullPrintWriter : public PrintWriter {
public:
  explicit NullPrintWriter(MemoryManager &manager = KestroMemMgrs::getDefault());
  ~NullPrintWriter() override;

  bool checkError() const override;
  void close() override;
  void flush() override;

  using PrintWriter::write;
  // Default arguments follow the static type of the call, so these must stay equal to the ones in
  // Writer.
  void write(const KestroDOMString &text, size_type start = 0, size_type length = npos) override;
  void write(KestroDOMChar unit) override;
  void write(const KestroDOMChar *units, size_type start, size_type length) override;
  void write(const char *bytes, size_type start, size_type length) override;

  using PrintWriter::print;
  using PrintWriter::println;
  // Declaring this form alone would hide the println overloads that take a value; the
  // using-declaration above keeps them callable.
  void println() override;
};

} // namespace kestro
