// The format string of xsl:number, split into format tokens and separators.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/KestroVector.hpp"

namespace kestro {

/// The tokens of a numbering format (XSLT 1.0 §7.7.1): maximal runs of alphanumeric
/// characters (format tokens) alternating with maximal runs of other characters. A
/// separator run before the first format token is the leader, one after the last is the
/// trailer, and the runs between format tokens join the numbers. With no format token
/// at all the format token "1" is used, and a format made of one separator run is a
/// leader only. An empty format is "1".
///
/// The object keeps its own copy of the format; the pieces it answers are ranges of
/// that copy and live as long as the object.
class NumberFormattingTokens {
public:
  using size_type = KestroDOMString::size_type;

  /// A range of units of the format.
  struct Piece {
    const KestroDOMChar *units;
    size_type length;
  };

  NumberFormattingTokens(const KestroDOMString &format, MemoryManager &manager);

  NumberFormattingTokens(const NumberFormattingTokens &) = delete;
  NumberFormattingTokens &operator=(const NumberFormattingTokens &) = delete;

  Piece getLeader() const noexcept { return piece(m_leader); }
  Piece getTrailer() const noexcept { return piece(m_trailer); }

  /// The format token for the number at `index` (0-based): the index-th token, the last
  /// one when there are fewer, "1" when there is none.
  Piece getFormatToken(size_type index) const noexcept;

  /// The text written before the number at `index` (1 or more): the separator run that
  /// precedes the format token used for it, or "." when that token has none.
  Piece getSeparatorBefore(size_type index) const noexcept;

  size_type getFormatTokenCount() const noexcept {
    return static_cast<size_type>(m_formatTokens.size());
  }

private:
  struct Range {
    size_type start = 0;
    size_type length = 0;
  };
  struct FormatToken {
    Range text;
    /// Empty for the first format token.
    Range separatorBefore;
  };

  Piece piece(Range range) const noexcept { return {m_format.c_str() + range.start, range.length}; }

  KestroDOMString m_format;
  Range m_leader;
  Range m_trailer;
  KestroVector<FormatToken> m_formatTokens;
};

} // namespace kestro
