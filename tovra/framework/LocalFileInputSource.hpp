// Input from a file on the local file system.
#pragma once

#include "tovra/sax/InputSource.hpp"

namespace tovra {

/// Reads a local file. The system id is the file's absolute, normalised path.
/// A relative path is taken against `basePath` (a file path or a file: URL whose
/// last segment is dropped) or, in the one-argument form, the current directory.
class LocalFileInputSource : public InputSource {
public:
  LocalFileInputSource(const XMLCh *const basePath, const XMLCh *const relativePath,
                       MemoryManager *const manager = nullptr);
  explicit LocalFileInputSource(const XMLCh *const filePath,
                                MemoryManager *const manager = nullptr);
  ~LocalFileInputSource() override;

  /// Throws XMLException (code File_CouldNotOpenFile) when the file cannot be opened.
  BinInputStream *makeStream() const override;
};

} // namespace tovra
