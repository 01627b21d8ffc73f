// The indentation state of the non-indenting XML serializers: none.
#pragma once

#include "kestro/foundation/KestroMemMgrs.hpp"

namespace kestro {

/// Same operations as KestroIndentWriter; each does nothing, so the serializer
/// template compiles the indentation away.
template <class WriterType> class KestroDummyIndentWriter {
public:
  static constexpr bool isIndenting() noexcept { return false; }

  KestroDummyIndentWriter(WriterType &, int, MemoryManager &) noexcept {}

  int getIndentSize() const noexcept { return 0; }
  int getCurrentIndent() const noexcept { return 0; }
  void increaseIndent() noexcept {}
  void decreaseIndent() noexcept {}
  bool getStartNewLine() const noexcept { return false; }
  void setStartNewLine(bool) noexcept {}
  bool getPreserve() const noexcept { return true; }
  void setPreserve(bool) noexcept {}
  bool getPrevText() const noexcept { return true; }
  void setPrevText(bool) noexcept {}
  void pushPreserve() noexcept {}
  void popPreserve() noexcept {}
  void indent() noexcept {}
  void outputNewline() noexcept {}
};

} // namespace kestro
