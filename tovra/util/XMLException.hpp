// Failures of the parser layer that are not about a document's content.
#pragma once

#include "tovra/util/XMemory.hpp"

namespace tovra {

/// Error codes carried by XMLException and its subclasses.
enum class XMLExcepts {
  NoError = 0,
  File_CouldNotOpenFile,
  File_CouldNotReadFromFile,
  URL_MalformedURL,
  URL_NoProtocolPresent,
  URL_UnsupportedProto,
  URL_RelativeBaseURL,
  NetAcc_UnsupportedScheme,
  Gen_CouldNotOpenStdIn,
  Gen_ParseInProgress,
  Gen_UnexpectedEOF,
  Gen_NoInput,
  Gen_Internal
};

/// Base of the layer's non-SAX exceptions: a message, a code and the source
/// position that threw (for diagnostics). The message is copied and owned.
class XMLException : public XMemory {
public:
  XMLException(const char *const srcFile, const unsigned int srcLine, const XMLExcepts code,
               const XMLCh *const message, MemoryManager *const manager = nullptr);
  XMLException(const char *const srcFile, const unsigned int srcLine, const XMLExcepts code,
               const char *const message, MemoryManager *const manager = nullptr);
  XMLException(const XMLException &other);
  XMLException &operator=(const XMLException &other);
  virtual ~XMLException();

  /// The name of the concrete class, e.g. "MalformedURLException".
  virtual const XMLCh *getType() const;
  XMLExcepts getCode() const { return fCode; }
  const XMLCh *getMessage() const { return fMsg; }
  const char *getSrcFile() const { return fSrcFile; }
  unsigned int getSrcLine() const { return fSrcLine; }

private:
  XMLExcepts fCode;
  const char *fSrcFile;
  unsigned int fSrcLine;
  XMLCh *fMsg;
  MemoryManager *fMemoryManager;
};

// The subclasses are thin and share the base's storage; they are declared here so
// a host can catch each kind by type.

/// A URL text that cannot be parsed, or a relative URL without a usable base.
class MalformedURLException : public XMLException {
public:
  using XMLException::XMLException;
  const XMLCh *getType() const override;
};

/// A URL whose scheme the layer does not open (anything but file:).
class NetAccessorException : public XMLException {
public:
  using XMLException::XMLException;
  const XMLCh *getType() const override;
};

/// A file or stream that cannot be opened or read.
class IOException : public XMLException {
public:
  using XMLException::XMLException;
  const XMLCh *getType() const override;
};

/// Misuse of the layer, such as starting a parse from inside a handler.
class RuntimeException : public XMLException {
public:
  using XMLException::XMLException;
  const XMLCh *getType() const override;
};

} // namespace tovra
