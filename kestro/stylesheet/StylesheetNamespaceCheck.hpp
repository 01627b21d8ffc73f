#pragma once

#include "tovra/sax/AttributeList.hpp"
#include "tovra/sax/Locator.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestro {

/// Refuses stylesheet text that is not namespace-well-formed. The stylesheet reader
/// sees qualified names only, so nothing on the way checks what a namespace-aware parse
/// of the same document refuses: names that are no QNames, reserved prefixes and
/// namespace names declared, prefixes never declared, one expanded attribute name
/// given twice. Such a stylesheet would be compiled and write output of the same kind;
/// the check refuses it with the same words a source document gets.
class StylesheetNamespaceCheck {
public:
  /// Checks one start tag and takes in the declarations it makes; throws a
  /// tovra::SAXParseException at `locator` when the tag is not namespace-well-formed.
  void startElement(const char16_t *name, const tovra::AttributeList &attributes,
                    const tovra::Locator *locator);
  /// Drops the declarations of the element that ends.
  void endElement();

private:
  using Binding = std::pair<std::u16string, std::u16string>;

  const std::u16string *find(std::u16string_view prefix) const;
  [[noreturn]] static void refuse(const std::u16string &message, const tovra::Locator *locator);

  /// The declarations in scope, innermost last, and where each open element's begin.
  std::vector<Binding> m_bindings;
  std::vector<std::size_t> m_marks;
  /// Scratch for one start tag: the names of its prefixed attributes, and the
  /// namespace and local name of each checked so far.
  std::vector<std::u16string_view> m_prefixed;
  std::vector<std::pair<const std::u16string *, std::u16string_view>> m_seen;
};

} // namespace kestro
