// A fixed place in a stylesheet module.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "tovra/sax/Locator.hpp"

namespace kestro {

class XPathConstructionContext;

/// The module URI, line and column of a stylesheet element, kept after parsing so
/// that compile-time and run-time errors can name where they come from. The unknown
/// line or column is all bits set, as the parser reports it.
///
/// The module URI is not copied: every element of a module names the same one, and
/// a large stylesheet has tens of thousands of elements. It is a string that lasts
/// as long as the locator (the module's base, or one kept in the construction
/// context's pool).
class StylesheetLocator : public tovra::Locator {
public:
  static constexpr tovra::XMLFileLoc s_unknown = static_cast<tovra::XMLFileLoc>(-1);

  StylesheetLocator();
  /// A snapshot of `locator` in the module `systemId` (null gives the unknown place in
  /// `systemId`). When `systemId` is empty, the locator's own system ID is kept, in
  /// the pool of `context`.
  StylesheetLocator(const tovra::Locator *locator, const KestroDOMString &systemId,
                    XPathConstructionContext &context);

  const KestroDOMChar *getPublicId() const override { return nullptr; }
  const KestroDOMChar *getSystemId() const override {
    return m_systemId->empty() ? nullptr : m_systemId->c_str();
  }
  tovra::XMLFileLoc getLineNumber() const override { return m_line; }
  tovra::XMLFileLoc getColumnNumber() const override { return m_column; }

  const KestroDOMString &getSystemIdString() const { return *m_systemId; }

private:
  const KestroDOMString *m_systemId;
  tovra::XMLFileLoc m_line = s_unknown;
  tovra::XMLFileLoc m_column = s_unknown;
};

} // namespace kestro
