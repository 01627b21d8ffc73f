// A place the parser reads a document or an external entity from.
#pragma once

#include "tovra/util/XMemory.hpp"

namespace tovra {

class BinInputStream;

/// Abstract input: identifiers plus a way to open the bytes. Subclasses decide where
/// the bytes come from (memory, a local file, a URL, standard input, a host stream).
/// The identifiers are copied and owned.
class InputSource : public XMemory {
public:
  virtual ~InputSource();

  /// Opens a new stream over the bytes; the caller adopts it. Null, or an exception,
  /// when the input cannot be opened.
  virtual BinInputStream *makeStream() const = 0;

  /// The encoding the host asserts for the bytes (overrides the document's own
  /// declaration); null when not set.
  const XMLCh *getEncoding() const { return fEncoding; }
  const XMLCh *getPublicId() const { return fPublicId; }
  const XMLCh *getSystemId() const { return fSystemId; }
  bool getIssueFatalErrorIfNotFound() const { return fFatalErrorIfNotFound; }
  MemoryManager *getMemoryManager() const { return fMemoryManager; }

  void setEncoding(const XMLCh *const encodingStr);
  void setPublicId(const XMLCh *const publicId);
  void setSystemId(const XMLCh *const systemId);
  void setIssueFatalErrorIfNotFound(const bool flag) { fFatalErrorIfNotFound = flag; }

  InputSource(const InputSource &) = delete;
  InputSource &operator=(const InputSource &) = delete;

protected:
  explicit InputSource(MemoryManager *const manager = nullptr);
  InputSource(const XMLCh *const systemId, MemoryManager *const manager = nullptr);
  InputSource(const XMLCh *const systemId, const XMLCh *const publicId,
              MemoryManager *const manager = nullptr);
  /// A system id given as UTF-8 bytes.
  InputSource(const char *const systemId, MemoryManager *const manager = nullptr);

private:
  XMLCh *copy(const XMLCh *s) const;

  MemoryManager *fMemoryManager;
  XMLCh *fEncoding = nullptr;
  XMLCh *fPublicId = nullptr;
  XMLCh *fSystemId = nullptr;
  bool fFatalErrorIfNotFound = true;
};

} // namespace tovra
