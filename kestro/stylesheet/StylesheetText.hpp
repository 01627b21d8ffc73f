// Small text helpers shared by the stylesheet reader and elements.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"

#include <vector>

namespace kestro {

/// Text questions the stylesheet code asks over and over: names split at the
/// colon, whitespace-separated lists, comparisons with terminated arrays.
class StylesheetText {
public:
  static bool equals(const KestroDOMChar *text, const KestroDOMChar *other);
  static bool startsWith(const KestroDOMChar *text, const KestroDOMChar *prefix);
  /// The position of the first ':' or npos.
  static KestroDOMString::size_type colonIndex(const KestroDOMString &name);
  /// The part before the first ':' (empty without one).
  static KestroDOMString prefixOf(const KestroDOMString &name);
  /// The part after the first ':' (the whole name without one).
  static KestroDOMString localNameOf(const KestroDOMString &name);
  /// XML whitespace: space, tab, line feed, carriage return.
  static bool isXMLWhitespace(KestroDOMChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
  }
  static bool isWhitespace(const KestroDOMChar *text, KestroDOMString::size_type length);
  static bool isWhitespace(const KestroDOMString &text) {
    return isWhitespace(text.c_str(), text.length());
  }
  /// The whitespace-separated tokens of `text`.
  static std::vector<KestroDOMString> tokenize(const KestroDOMString &text);
  /// `text` without leading and trailing whitespace.
  static KestroDOMString trim(const KestroDOMString &text);
  /// A double from XPath number syntax; NaN when `text` is not a number.
  static double toNumber(const KestroDOMString &text);
};

} // namespace kestro
