// Placeholder for a shared grammar cache.
#pragma once

#include "tovra/util/XMemory.hpp"

namespace tovra {

/// Grammars are not cached across parses; a pool passed to a parser is borrowed and
/// not used.
class XMLGrammarPool : public XMemory {
public:
  virtual ~XMLGrammarPool() = default;
};

} // namespace tovra
