// A fixed place in a stylesheet module.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "tovra/sax/Locator.hpp"

namespace kestro {

/// The module URI, line and column of a stylesheet element, kept after parsing so
/// that compile-time and run-time errors can name where they come from. The unknown
/// line or column is all bits set, as the parser reports it.
class StylesheetLocator : public tovra::Locator {
public:
  static constexpr tovra::XMLFileLoc s_unknown = static_cast<tovra::XMLFileLoc>(-1);

  explicit StylesheetLocator(MemoryManager &manager = KestroMemMgrs::getDefault())
      : m_systemId(manager) {}
  /// A snapshot of `locator` (null gives the unknown place in `systemId`).
  StylesheetLocator(const tovra::Locator *locator, const KestroDOMString &systemId);

  const KestroDOMChar *getPublicId() const override { return nullptr; }
  const KestroDOMChar *getSystemId() const override {
    return m_systemId.empty() ? nullptr : m_systemId.c_str();
  }
  tovra::XMLFileLoc getLineNumber() const override { return m_line; }
  tovra::XMLFileLoc getColumnNumber() const override { return m_column; }

  const KestroDOMString &getSystemIdString() const { return m_systemId; }

private:
  KestroDOMString m_systemId;
  tovra::XMLFileLoc m_line = s_unknown;
  tovra::XMLFileLoc m_column = s_unknown;
};

} // namespace kestro
