#include "kestro/stylesheet/Stylesheet.hpp"

#include "kestro/stylesheet/ElemDecimalFormat.hpp"
#include "kestro/stylesheet/NamespacesHandler.hpp"
#include "kestro/xpath/KestroQName.hpp"

namespace kestro {

Stylesheet::Stylesheet(StylesheetRoot &root, const KestroDOMString &baseIdentifier)
    : m_root(root), m_baseIdentifier(baseIdentifier) {}

Stylesheet::~Stylesheet() = default;

const KestroDecimalFormatSymbols *
Stylesheet::getDecimalFormatSymbols(const KestroQName &name) const {
  for (auto format = m_decimalFormats.rbegin(); format != m_decimalFormats.rend(); ++format) {
    const KestroQName &declared = (*format)->getNameQName();
    if (declared.getLocalPart() == name.getLocalPart() &&
        declared.getNamespace() == name.getNamespace()) {
      return &(*format)->getSymbols();
    }
  }
  for (const Stylesheet *module : m_imports) {
    const KestroDecimalFormatSymbols *found = module->getDecimalFormatSymbols(name);
    if (found != nullptr) {
      return found;
    }
  }
  return nullptr;
}

const KestroDOMString *Stylesheet::getNamespaceForPrefix(const KestroDOMString &prefix) const {
  if (prefix == u"xml") {
    return &KestroQName::getXMLNamespaceURI();
  }
  return m_namespaces == nullptr ? nullptr : m_namespaces->getNamespace(prefix);
}

} // namespace kestro
