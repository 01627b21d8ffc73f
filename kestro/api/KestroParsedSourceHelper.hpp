// What one transform over a parsed source works with.
#pragma once

#include "tovra/util/XMemory.hpp"

namespace kestro {

class DOMSupport;
class XMLParserLiaison;

/// The DOM support and the parser liaison a transform uses while it runs over a parsed
/// source. The liaison is the helper's own, so documents the transform loads
/// (`document()`) die with the helper at the end of that transform.
class KestroParsedSourceHelper : public tovra::XMemory {
public:
  virtual ~KestroParsedSourceHelper();

  virtual DOMSupport &getDOMSupport() = 0;
  virtual XMLParserLiaison &getParserLiaison() = 0;

protected:
  KestroParsedSourceHelper() = default;
  KestroParsedSourceHelper(const KestroParsedSourceHelper &) = delete;
  KestroParsedSourceHelper &operator=(const KestroParsedSourceHelper &) = delete;
};

} // namespace kestro
