/*
 * Compares terminated UTF-16 arrays, splits names at the first colon and handles XML whitespace
 * for strings and lists. The functions keep no state, so they can be called in any order. Both
 * name splitters rely on colonIndex, and the strings built here take the memory manager of their
 * input.
 */
#include "kestro/stylesheet/StylesheetText.hpp"

#include "kestro/foundation/DoubleSupport.hpp"

namespace kestro {

bool StylesheetText::equals(const KestroDOMChar *text, const KestroDOMChar *other) {
  if (text == nullptr || other == nullptr) {
    return text == other;
  }
  // Stops at the first difference or at a shared terminator, so the units reached decide the
  // answer: "ab" against "abc" ends on 0 and 'c', which differ.
  for (; *text != 0 && *text == *other; ++text, ++other) {
  }
  return *text == *other;
}

bool StylesheetText::startsWith(const KestroDOMChar *text, const KestroDOMChar *prefix) {
  if (text == nullptr) {
    return false;
  }
  // No length check is needed: the terminator of a shorter text differs from the prefix's nonzero
  // unit, so the loop returns before reading past it.
  for (; *prefix != 0; ++prefix, ++text) {
    if (*text != *prefix) {
      return false;
    }
  }
  return true;
}

KestroDOMString::size_type StylesheetText::colonIndex(const KestroDOMString &name) {
  for (KestroDOMString::size_type i = 0; i < name.length(); ++i) {
    if (name[i] == u':') {
      return i;
    }
  }
  return KestroDOMString::npos;
}

KestroDOMString StylesheetText::prefixOf(const KestroDOMString &name) {
  const KestroDOMString::size_type colon = colonIndex(name);
  KestroDOMString result(name.getMemoryManager());
  if (colon != KestroDOMString::npos) {
    result.assign(name.c_str(), colon);
  }
  return result;
}

KestroDOMString StylesheetText::localNameOf(const KestroDOMString &name) {
  const KestroDOMString::size_type colon = colonIndex(name);
  if (colon == KestroDOMString::npos) {
    return name;
  }
  KestroDOMString result(name.getMemoryManager());
  // Later colons stay in the result: in "a:b:c" the colon is at 1, so 5 - 1 - 1 = 3 units from
  // index 2 give "b:c".
  result.assign(name.c_str() + colon + 1, name.length() - colon - 1);
  return result;
}

bool StylesheetText::isWhitespace(const KestroDOMChar *text, KestroDOMString::size_type length) {
  for (KestroDOMString::size_type i = 0; i < length; ++i) {
    if (!isXMLWhitespace(text[i])) {
      return false;
    }
  }
  return true;
}

std::vector<KestroDOMString> StylesheetText::tokenize(const KestroDOMString &text) {
  std::vector<KestroDOMString> result;
  KestroDOMString::size_type i = 0;
  const KestroDOMString::size_type length = text.length();
  while (i < length) {
    while (i < length && isXMLWhitespace(text[i])) {
      ++i;
    }
    const KestroDOMString::size_type start = i;
    while (i < length && !isXMLWhitespace(text[i])) {
      ++i;
    }
    // After trailing whitespace start equals length, and this test keeps an empty token out.
    if (i > start) {
      KestroDOMString token(text.getMemoryManager());
      token.assign(text.c_str() + start, i - start);
      result.push_back(std::move(token));
    }
  }
  return result;
}

KestroDOMString StylesheetText::trim(const KestroDOMString &text) {
  KestroDOMString::size_type start = 0;
  KestroDOMString::size_type end = text.length();
  while (start < end && isXMLWhitespace(text[start])) {
    ++start;
  }
  while (end > start && isXMLWhitespace(text[end - 1])) {
    --end;
  }
  KestroDOMString result(text.getMemoryManager());
  result.assign(text.c_str() + start, end - start);
  return result;
}

double StylesheetText::toNumber(const KestroDOMString &text) {
  return DoubleSupport::toDouble(text, text.getMemoryManager());
}

} // namespace kestro
