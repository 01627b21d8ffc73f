/*
 * Answers unparsed-entity lookups from two DOM supports in turn. An empty URI from the parsed
 * source counts as not found and sends the lookup on to the base class; if both know the name, the
 * source's answer wins.
 */
#include "kestro/api/KestroDefaultParsedSourceDOMSupport.hpp"

namespace kestro {

KestroDefaultParsedSourceDOMSupport::KestroDefaultParsedSourceDOMSupport(
    const KestroSourceTreeParserLiaison &liaison,
    const KestroSourceTreeDOMSupport &parsedSourceDOMSupport)
    : KestroSourceTreeDOMSupport(liaison), m_parsedSourceDOMSupport(parsedSourceDOMSupport) {}

KestroDefaultParsedSourceDOMSupport::~KestroDefaultParsedSourceDOMSupport() = default;

const KestroDOMString &
KestroDefaultParsedSourceDOMSupport::getUnparsedEntityURI(const KestroDOMString &name,
                                                          const KestroDocument &document) const {
  const KestroDOMString &fromSource = m_parsedSourceDOMSupport.getUnparsedEntityURI(name, document);
  if (!fromSource.empty()) {
    return fromSource;
  }
  return KestroSourceTreeDOMSupport::getUnparsedEntityURI(name, document);
}

} // namespace kestro
