/*
 * Turns values into text and sends it on through the virtual write forms. A println with an
 * argument calls the matching print and then the bare println, which writes the line end and
 * flushes. A subclass that overrides a print form or the bare println therefore changes the longer
 * println forms as well.
 */
#include "kestro/serializer/PrintWriter.hpp"

#include "kestro/foundation/DOMStringHelper.hpp"

namespace kestro {

const KestroDOMChar PrintWriter::s_newlineString[] = u"\n";
const PrintWriter::size_type PrintWriter::s_newlineStringLength = 1;

namespace {

const KestroDOMChar s_trueString[] = u"true";
const KestroDOMChar s_falseString[] = u"false";

} // namespace

PrintWriter::PrintWriter(bool autoFlush, MemoryManager &manager)
    : m_flushWanted(autoFlush), m_memoryManager(manager) {}

PrintWriter::~PrintWriter() = default;

// The number is formatted into a temporary string from the writer's own memory manager, then sent
// in a single write. The template can be defined here because it is private and used only by the
// print overloads below.
template <class Number> void PrintWriter::printNumber(Number value) {
  KestroDOMString text(m_memoryManager);
  NumberToDOMString(value, text);
  write(text.c_str(), 0, text.length());
}

void PrintWriter::print(bool value) {
  if (value) {
    // The counts 4 and 5 are the text lengths without the terminator and must change together with
    // the arrays.
    write(s_trueString, 0, 4);
  } else {
    write(s_falseString, 0, 5);
  }
}

// A lone byte has no terminator behind it, so the length of 1 must be explicit; npos would read
// beyond it.
void PrintWriter::print(char byte) { write(&byte, 0, 1); }

void PrintWriter::print(KestroDOMChar unit) { write(unit); }

void PrintWriter::print(const char *bytes, size_type length) {
  // A null pointer prints nothing, though println with a null pointer still ends the line.
  if (bytes != nullptr) {
    write(bytes, 0, length);
  }
}

void PrintWriter::print(const KestroDOMChar *units, size_type length) {
  if (units != nullptr) {
    write(units, 0, length);
  }
}

void PrintWriter::print(double value) { printNumber(value); }

void PrintWriter::print(long value) { printNumber(value); }

void PrintWriter::print(long long value) { printNumber(value); }

void PrintWriter::print(int value) { printNumber(value); }

void PrintWriter::print(const KestroDOMString &text) { write(text.c_str(), 0, text.length()); }

void PrintWriter::println(bool value) {
  print(value);
  println();
}

void PrintWriter::println(char byte) {
  print(byte);
  println();
}

void PrintWriter::println(KestroDOMChar unit) {
  print(unit);
  println();
}

void PrintWriter::println(const char *bytes, size_type length) {
  print(bytes, length);
  println();
}

void PrintWriter::println(const KestroDOMChar *units, size_type length) {
  print(units, length);
  println();
}

void PrintWriter::println(double value) {
  print(value);
  println();
}

void PrintWriter::println(long value) {
  print(value);
  println();
}

void PrintWriter::println(long long value) {
  print(value);
  println();
}

void PrintWriter::println(int value) {
  print(value);
  println();
}

void PrintWriter::println(const KestroDOMString &text) {
  print(text);
  println();
}

void PrintWriter::println() {
  write(s_newlineString, 0, s_newlineStringLength);
  flush();
}

} // namespace kestro
