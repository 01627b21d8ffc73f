// The DOM support of a transform over a source tree that was parsed beforehand.
#pragma once

#include "kestro/dom/KestroSourceTreeDOMSupport.hpp"

namespace kestro {

/// A source-tree DOM support over the transform's own liaison that also knows the
/// unparsed entities of the parsed source: they are asked for first, then those of the
/// documents the transform loaded itself. The parsed source's DOM support is borrowed.
class KestroDefaultParsedSourceDOMSupport : public KestroSourceTreeDOMSupport {
public:
  KestroDefaultParsedSourceDOMSupport(const KestroSourceTreeParserLiaison &liaison,
                                      const KestroSourceTreeDOMSupport &parsedSourceDOMSupport);
  ~KestroDefaultParsedSourceDOMSupport() override;

  const KestroDOMString &getUnparsedEntityURI(const KestroDOMString &name,
                                              const KestroDocument &document) const override;

private:
  const KestroSourceTreeDOMSupport &m_parsedSourceDOMSupport;
};

} // namespace kestro
