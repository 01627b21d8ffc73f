// Reading a parser locator that may be absent.
#pragma once

#include "tovra/sax/Locator.hpp"

namespace kestro {

using tovra::Locator;

/// Helpers that read a Locator which may be null, as every diagnostic of the library
/// does: identifiers fall back to a text the caller chooses, and line and column to
/// the unknown value (all bits set). The class adds no state to Locator.
class KestroLocator : public Locator {
public:
  using size_type = tovra::XMLFileLoc;

  /// The locator's public identifier, or `alternative` when the locator or its
  /// identifier is null.
  static const tovra::XMLCh *getPublicId(const Locator *locator,
                                         const tovra::XMLCh *alternative = getEmptyPtr()) {
    return locator == nullptr || locator->getPublicId() == nullptr ? alternative
                                                                   : locator->getPublicId();
  }

  /// The locator's system identifier, or `alternative` when the locator or its
  /// identifier is null.
  static const tovra::XMLCh *getSystemId(const Locator *locator,
                                         const tovra::XMLCh *alternative = getEmptyPtr()) {
    return locator == nullptr || locator->getSystemId() == nullptr ? alternative
                                                                   : locator->getSystemId();
  }

  static size_type getLineNumber(const Locator *locator) {
    return locator == nullptr ? getUnknownValue() : locator->getLineNumber();
  }

  static size_type getColumnNumber(const Locator *locator) {
    return locator == nullptr ? getUnknownValue() : locator->getColumnNumber();
  }

  /// The value that marks a line or column as unknown.
  static constexpr size_type getUnknownValue() { return ~size_type(0); }

  /// What to show in place of an unknown line or column.
  static constexpr size_type getUnknownDisplayValue() { return 0; }

  static constexpr bool isUnknownValue(size_type value) { return value == getUnknownValue(); }

  /// A terminated empty text that lives as long as the program.
  static const tovra::XMLCh *getEmptyPtr() { return s_emptyString; }

protected:
  KestroLocator() = default;
  KestroLocator(const KestroLocator &) = default;
  KestroLocator &operator=(const KestroLocator &) = default;

private:
  static constexpr tovra::XMLCh s_emptyString[1] = {0};
};

} // namespace kestro
