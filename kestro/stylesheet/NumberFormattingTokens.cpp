/*
 * Splits a numbering format once, in the constructor, into ranges over the object's own copy, and
 * afterwards answers lookups by clamping the index to the last token. "(1.a)" gives leader "(",
 * tokens "1" and "a" joined by ".", and trailer ")".
 */
#include "kestro/stylesheet/NumberFormattingTokens.hpp"

#include "kestro/stylesheet/NumberFormattingCharacters.hpp"

namespace kestro {

namespace {

// Static storage lets a Piece point here without depending on the object.
const KestroDOMChar s_defaultFormatToken[] = u"1";
const KestroDOMChar s_defaultSeparator[] = u".";

} // namespace

NumberFormattingTokens::NumberFormattingTokens(const KestroDOMString &format,
                                               MemoryManager &manager)
    : m_format(format, manager), m_formatTokens(manager) {
  const KestroDOMChar *units = m_format.c_str();
  const size_type length = m_format.length();
  Range pendingSeparator;
  size_type index = 0;
  while (index < length) {
    const size_type start = index;
    size_type next = index;
    const bool alphanumeric = NumberFormattingCharacters::isAlphanumeric(
        NumberFormattingCharacters::nextCodePoint(units, length, next));
    index = next;
    while (index < length) {
      // `next` looks ahead and `index` follows only within the run, so the character that ends a
      // run is read again as the start of the next.
      next = index;
      if (NumberFormattingCharacters::isAlphanumeric(
              NumberFormattingCharacters::nextCodePoint(units, length, next)) != alphanumeric) {
        break;
      }
      index = next;
    }
    const Range run{start, index - start};
    if (!alphanumeric) {
      if (start == 0) {
        m_leader = run;
      } else {
        pendingSeparator = run;
      }
      continue;
    }
    FormatToken token;
    token.text = run;
    if (!m_formatTokens.empty()) {
      token.separatorBefore = pendingSeparator;
    }
    // Without this reset the "." of "1.a" would still be pending at the end and become the
    // trailer.
    pendingSeparator = Range();
    m_formatTokens.push_back(token);
  }
  // A separator run that closes the format is the trailer; a format that is a single
  // separator run has only a leader.
  if (pendingSeparator.length != 0) {
    m_trailer = pendingSeparator;
  }
}

NumberFormattingTokens::Piece
NumberFormattingTokens::getFormatToken(size_type index) const noexcept {
  if (m_formatTokens.empty()) {
    return {s_defaultFormatToken, 1};
  }
  const size_type last = static_cast<size_type>(m_formatTokens.size() - 1);
  return piece(m_formatTokens[index < last ? index : last].text);
}

NumberFormattingTokens::Piece
NumberFormattingTokens::getSeparatorBefore(size_type index) const noexcept {
  if (m_formatTokens.empty()) {
    return {s_defaultSeparator, 1};
  }
  const size_type last = static_cast<size_type>(m_formatTokens.size() - 1);
  const Range separator = m_formatTokens[index < last ? index : last].separatorBefore;
  // The first token has an empty range, so format "1" joins three numbers as "1.1.1".
  if (separator.length == 0) {
    return {s_defaultSeparator, 1};
  }
  return piece(separator);
}

} // namespace kestro
