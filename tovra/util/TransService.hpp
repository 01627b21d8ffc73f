// Transcoding service: makes transcoders between UTF-16 and named encodings.
#pragma once

#include "tovra/util/PlatformUtils.hpp"
#include "tovra/util/XMLTranscoder.hpp"
#include "tovra/util/XMemory.hpp"

namespace tovra {

/// The process-wide factory of transcoders, reached as
/// XMLPlatformUtils::fgTransService between Initialize and Terminate. It is
/// safe to use from several threads at once; the transcoders it makes are not
/// shared.
///
/// Encoding names compare without regard to case, and the usual aliases are
/// known ("UTF8", "latin1", "cp1252", "SJIS", "x-sjis", "US-ASCII", ...).
/// "UTF-16", "UCS-2" and "UTF-32" without a byte order name the big-endian
/// forms; transcoders never read or write a byte order mark themselves (a
/// U+FEFF passes through as a character), so the caller decides about marks.
/// "UTF-16LE"/"UTF-16BE" and "UTF-32LE"/"UTF-32BE" have the byte order their
/// names say on every host.
class XMLTransService : public XMemory {
public:
  enum Codes { Ok, UnsupportedEncoding, InternalFailure, SupportFilesNotFound };

  XMLTransService(const XMLTransService &) = delete;
  XMLTransService &operator=(const XMLTransService &) = delete;
  virtual ~XMLTransService();

  /// A new transcoder for the encoding, placed in storage from `manager`
  /// (the default manager when null), and Ok in `resultCode`; or null and the
  /// reason. A null or empty name, or one carrying converter options, is
  /// UnsupportedEncoding. `blockSize` is kept on the transcoder as a hint.
  XMLTranscoder *makeNewTranscoderFor(const XMLCh *encodingName, Codes &resultCode,
                                      XMLSize_t blockSize,
                                      MemoryManager *manager = XMLPlatformUtils::fgMemoryManager);
  XMLTranscoder *makeNewTranscoderFor(const char *encodingName, Codes &resultCode,
                                      XMLSize_t blockSize,
                                      MemoryManager *manager = XMLPlatformUtils::fgMemoryManager);

  /// Compares by Unicode simple case folding, code point by code point; a
  /// null pointer is the empty text. Negative, zero or positive.
  virtual int compareIString(const XMLCh *comp1, const XMLCh *comp2) = 0;
  /// As compareIString over at most `maxChars` units of each side.
  virtual int compareNIString(const XMLCh *comp1, const XMLCh *comp2, XMLSize_t maxChars) = 0;

  /// A short name of the back end, for diagnostics.
  virtual const XMLCh *getId() const = 0;

  /// The name the back end uses for an encoding name (its canonical form), or
  /// null when the encoding is not known. The result is a terminated array from
  /// `manager`, freed by the caller with XMLString::release.
  virtual XMLCh *getCanonicalName(const XMLCh *encodingName,
                                  MemoryManager *manager = XMLPlatformUtils::fgMemoryManager) = 0;

protected:
  XMLTransService() = default;

  /// Called with a name that passed the checks above.
  virtual XMLTranscoder *makeNewXMLTranscoder(const XMLCh *encodingName, Codes &resultCode,
                                              XMLSize_t blockSize, MemoryManager *manager) = 0;
};

} // namespace tovra
