// The per-transform helper of source-tree parsed sources and document builders.
#pragma once

#include "kestro/api/KestroDefaultParsedSourceDOMSupport.hpp"
#include "kestro/api/KestroParsedSourceHelper.hpp"
#include "kestro/dom/KestroSourceTreeParserLiaison.hpp"

namespace kestro {

/// A fresh source-tree liaison for the documents a transform loads, and a DOM support
/// over it that falls back to the parsed source's DOM support (borrowed) for unparsed
/// entities.
class KestroDefaultParsedSourceHelper : public KestroParsedSourceHelper {
public:
  static KestroDefaultParsedSourceHelper *create(const KestroSourceTreeDOMSupport &sourceDOMSupport,
                                                 MemoryManager &manager);

  KestroDefaultParsedSourceHelper(const KestroSourceTreeDOMSupport &sourceDOMSupport,
                                  MemoryManager &manager);
  ~KestroDefaultParsedSourceHelper() override;

  DOMSupport &getDOMSupport() override { return m_domSupport; }
  XMLParserLiaison &getParserLiaison() override { return m_parserLiaison; }

private:
  KestroSourceTreeParserLiaison m_parserLiaison;
  KestroDefaultParsedSourceDOMSupport m_domSupport;
};

} // namespace kestro
