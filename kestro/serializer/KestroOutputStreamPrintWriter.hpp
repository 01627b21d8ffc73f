// The print writer that writes into a KestroOutputStream.
#pragma once

#include "kestro/serializer/PrintWriter.hpp"

namespace kestro {

class KestroOutputStream;

/// The usual Writer of a serializer. Units go to the stream's unit buffer; bytes go to
/// the device after the units written before them, so the two kinds of write keep their
/// order. The stream is borrowed.
class KestroOutputStreamPrintWriter : public PrintWriter {
public:
  explicit KestroOutputStreamPrintWriter(KestroOutputStream &stream, bool autoFlush = false);
  ~KestroOutputStreamPrintWriter() override;

  /// A new writer from the stream's memory manager; destroy it with delete.
  static KestroOutputStreamPrintWriter *create(KestroOutputStream &stream, bool autoFlush = false);

  bool checkError() const override;
  /// Flushes, then closes the stream (a file stream closes its file and checks the close).
  void close() override;
  /// The buffered units, then the device.
  void flush() override;

  KestroOutputStream *getStream() override;
  const KestroOutputStream *getStream() const override;

  using PrintWriter::write;
  void write(const KestroDOMString &text, size_type start = 0, size_type length = npos) override;
  void write(KestroDOMChar unit) override;
  void write(const KestroDOMChar *units, size_type start, size_type length) override;
  void write(const char *bytes, size_type start, size_type length) override;

  using PrintWriter::println;
  /// s_newlineString, then flush.
  void println() override;

private:
  void flushUnitsBeforeBytes();

  KestroOutputStream &m_outputStream;
  /// Units were written since the last byte write.
  bool m_unitsWritten = false;
};

} // namespace kestro
