/*
 * Implements a print writer whose writes, flush and close all do nothing. The inherited print and
 * println forms still run in full, so a number is formatted before its text is dropped.
 */
#include "kestro/serializer/NullPrintWriter.hpp"

namespace kestro {

NullPrintWriter::NullPrintWriter(MemoryManager &manager) : PrintWriter(false, manager) {}

NullPrintWriter::~NullPrintWriter() = default;

// Nothing is sent to a device, so no error can arise to be reported.
bool NullPrintWriter::checkError() const { return false; }

void NullPrintWriter::close() {}

void NullPrintWriter::flush() {}

void NullPrintWriter::write(const KestroDOMString &, size_type, size_type) {}

void NullPrintWriter::write(KestroDOMChar) {}

void NullPrintWriter::write(const KestroDOMChar *, size_type, size_type) {}

void NullPrintWriter::write(const char *, size_type, size_type) {}

void NullPrintWriter::println() {}

} // namespace kestro
