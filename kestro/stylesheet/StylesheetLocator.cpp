/*
 * Copies the line and column out of the parser's locator at construction, so the place stays fixed
 * while the parse moves on.
 */
#include "kestro/stylesheet/StylesheetLocator.hpp"

#include "kestro/xpath/KestroQName.hpp"
#include "kestro/xpath/XPathConstructionContext.hpp"

namespace kestro {

StylesheetLocator::StylesheetLocator() : m_systemId(&KestroQName::s_emptyString) {}

StylesheetLocator::StylesheetLocator(const tovra::Locator *locator,
                                     const KestroDOMString &systemId,
                                     XPathConstructionContext &context)
    : m_systemId(&systemId) {
  if (locator == nullptr) {
    return;
  }
  // A non-empty `systemId` wins; when both are missing, the pointer stays on the caller's string.
  if (m_systemId->empty() && locator->getSystemId() != nullptr) {
    m_systemId = &context.getPooledString(locator->getSystemId());
  }
  m_line = locator->getLineNumber();
  m_column = locator->getColumnNumber();
}

} // namespace kestro
