#include "kestro/stylesheet/StylesheetLocator.hpp"

namespace kestro {

StylesheetLocator::StylesheetLocator(const tovra::Locator *locator,
                                     const KestroDOMString &systemId)
    : m_systemId(systemId) {
  if (locator == nullptr) {
    return;
  }
  if (locator->getSystemId() != nullptr && m_systemId.empty()) {
    m_systemId.assign(locator->getSystemId());
  }
  m_line = locator->getLineNumber();
  m_column = locator->getColumnNumber();
}

} // namespace kestro
