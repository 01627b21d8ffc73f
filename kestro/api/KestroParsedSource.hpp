// A source document parsed once and transformed any number of times.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "tovra/util/XMemory.hpp"

namespace tovra {
class InputSource;
}

namespace kestro {

class KestroDocument;
class KestroParsedSourceHelper;

/// A parsed document and the URI it was read from. The document lives exactly as long as
/// the parsed source. Each transform over it asks for a helper (createHelper), which
/// supplies the DOM support and a fresh parser liaison for the documents that transform
/// loads itself; the caller owns the helper and deletes it when the transform ends.
/// Parsed sources are placed in storage from the memory manager given to their `create`
/// and destroyed with plain delete.
class KestroParsedSource : public tovra::XMemory {
public:
  virtual ~KestroParsedSource();

  virtual KestroDocument *getDocument() const = 0;
  virtual KestroParsedSourceHelper *createHelper(MemoryManager &manager) const = 0;
  /// The URL the document was read from, empty when it had no system id.
  virtual const KestroDOMString &getURI() const = 0;

  /// Sets `uri` to the URL text of the input's system id (a plain path becomes an
  /// absolute file: URL); a system id that is not a URL stays as it is; none gives the
  /// empty text.
  static KestroDOMString &makeURI(const tovra::InputSource &input, KestroDOMString &uri);

protected:
  KestroParsedSource() = default;
  KestroParsedSource(const KestroParsedSource &) = delete;
  KestroParsedSource &operator=(const KestroParsedSource &) = delete;
};

} // namespace kestro
