#include "kestro/parser/XMLParserLiaison.hpp"

namespace kestro {

XMLParserLiaison::~XMLParserLiaison() = default;

} // namespace kestro
