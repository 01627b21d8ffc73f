// The per-transform helper of parsed sources over the parser library's DOM.
#pragma once

#include "kestro/api/KestroParsedSourceHelper.hpp"
#include "kestro/parser/TovraDOMSupport.hpp"
#include "kestro/parser/TovraParserLiaison.hpp"

namespace kestro {

/// A fresh DOM liaison for the documents a transform loads, and a DOM support over it.
class TovraDOMParsedSourceHelper : public KestroParsedSourceHelper {
public:
  static TovraDOMParsedSourceHelper *create(MemoryManager &manager);

  explicit TovraDOMParsedSourceHelper(MemoryManager &manager);
  ~TovraDOMParsedSourceHelper() override;

  DOMSupport &getDOMSupport() override { return m_domSupport; }
  XMLParserLiaison &getParserLiaison() override { return m_parserLiaison; }

private:
  TovraParserLiaison m_parserLiaison;
  TovraDOMSupport m_domSupport;
};

} // namespace kestro
