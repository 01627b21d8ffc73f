// The indentation state of the indenting XML serializers.
#pragma once

#include "kestro/foundation/KestroVector.hpp"

namespace kestro {

/// Keeps the current indent and decides when a newline and spaces go before markup.
/// Nothing is added where it would change text: in an element that has text content
/// (the preserve flag, saved per element on a stack) or right after text.
template <class WriterType> class KestroIndentWriter {
public:
  static constexpr bool isIndenting() noexcept { return true; }

  KestroIndentWriter(WriterType &writer, int indentSize, MemoryManager &manager)
      : m_writer(writer), m_indentSize(indentSize < 0 ? 0 : indentSize), m_preserves(manager) {
    m_preserves.reserve(5);
  }

  int getIndentSize() const noexcept { return m_indentSize; }
  int getCurrentIndent() const noexcept { return m_currentIndent; }

  void increaseIndent() noexcept { m_currentIndent += m_indentSize; }
  void decreaseIndent() noexcept {
    m_currentIndent -= m_indentSize;
    if (m_currentIndent < 0) {
      m_currentIndent = 0;
    }
  }

  bool getStartNewLine() const noexcept { return m_startNewLine; }
  void setStartNewLine(bool value) noexcept { m_startNewLine = value; }
  bool getPreserve() const noexcept { return m_preserve; }
  void setPreserve(bool value) noexcept { m_preserve = value; }
  bool getPrevText() const noexcept { return m_prevText; }
  void setPrevText(bool value) noexcept { m_prevText = value; }

  void pushPreserve() { m_preserves.push_back(m_preserve); }
  void popPreserve() noexcept {
    if (m_preserves.empty()) {
      m_preserve = false;
    } else {
      m_preserve = m_preserves.back();
      m_preserves.pop_back();
    }
  }

  /// The newline (when a line has been started) and the current indent, unless either
  /// would change text.
  void indent() {
    if (m_preserve || m_prevText) {
      return;
    }
    if (m_startNewLine) {
      m_writer.outputNewline();
    }
    static const char spaces[] = "                                ";
    constexpr int chunk = static_cast<int>(sizeof(spaces) - 1);
    for (int left = m_currentIndent; left > 0; left -= chunk) {
      m_writer.write(spaces,
                     static_cast<typename WriterType::size_type>(left < chunk ? left : chunk));
    }
  }

  void outputNewline() { m_writer.outputNewline(); }

private:
  WriterType &m_writer;
  const int m_indentSize;
  int m_currentIndent = 0;
  bool m_startNewLine = false;
  bool m_preserve = false;
  bool m_prevText = false;
  KestroVector<bool> m_preserves;
};

} // namespace kestro
