// Converts text between UTF-16 and one named encoding.
#pragma once

#include "tovra/util/XMemory.hpp"

namespace tovra {

/// A converter between UTF-16 and one encoding, made by
/// XMLTransService::makeNewTranscoderFor. The caller owns it and frees it with
/// delete (it was placed in storage from the manager it was made with).
///
/// A call never eats a character it cannot finish:
///  - transcodeTo leaves a high surrogate that ends the input uneaten, and
///    transcodeFrom leaves an incomplete byte sequence that ends the input
///    uneaten; the caller passes them again, followed by the rest, next time;
///  - when the destination has no room for the next whole character, the call
///    stops before it. A call that cannot convert even one character returns 0
///    with nothing eaten; it never loops. A caller that gets 0 with nothing
///    eaten must grow the destination, add input, or treat the remaining input
///    as truncated.
/// Counts are exact: the units or bytes eaten are exactly those whose output
/// was written.
///
/// For most encodings every call is independent of the ones before it. An
/// encoding with a shift state (ISO-2022-JP and the like) carries that state
/// from one call to the next in each direction, as a stream needs, so one
/// such transcoder serves one stream; the state is left open at the end (text
/// that ends in ASCII, as markup does, ends in the initial state).
///
/// A transcoder serves one thread at a time.
class XMLTranscoder : public XMemory {
public:
  /// What transcodeTo does with a character the encoding cannot represent
  /// (including a lone surrogate).
  enum UnRepOpts {
    /// Throw TranscodingException naming the character.
    UnRep_Throw,
    /// Write the encoding's replacement character: U+FFFD where the encoding
    /// has it, else '?', else the encoding's own substitution bytes.
    UnRep_RepChar
  };

  XMLTranscoder(const XMLTranscoder &) = delete;
  XMLTranscoder &operator=(const XMLTranscoder &) = delete;
  virtual ~XMLTranscoder();

  /// Decodes up to `srcCount` bytes into at most `maxChars` UTF-16 units.
  /// Returns the units written; `bytesEaten` receives the bytes they came
  /// from. When `charSizes` is not null it receives, for every unit written,
  /// the number of source bytes it stands for: the first unit of a character
  /// carries the character's byte count and a second unit of a surrogate pair
  /// carries 0, so the sizes add up to `bytesEaten`. Bytes that stand for no
  /// character (a shift sequence) count with the character before them, or
  /// with the first one; a call that reads only such bytes eats them and
  /// writes nothing.
  /// A byte sequence that is not valid in the encoding throws
  /// TranscodingException once it is the first thing left to convert; the
  /// characters before it are returned first.
  virtual XMLSize_t transcodeFrom(const XMLByte *srcData, XMLSize_t srcCount, XMLCh *toFill,
                                  XMLSize_t maxChars, XMLSize_t &bytesEaten,
                                  unsigned char *charSizes) = 0;

  /// Encodes up to `srcCount` UTF-16 units into at most `maxBytes` bytes.
  /// Returns the bytes written; `charsEaten` receives the units they came from.
  /// No byte order mark is ever written. With UnRep_Throw an unrepresentable
  /// character throws TranscodingException once it is the first thing left to
  /// convert; the characters before it are returned first.
  virtual XMLSize_t transcodeTo(const XMLCh *srcData, XMLSize_t srcCount, XMLByte *toFill,
                                XMLSize_t maxBytes, XMLSize_t &charsEaten, UnRepOpts options) = 0;

  /// True exactly when the encoding represents the code point: a character
  /// that would only be written through a substitution or a "best fit"
  /// mapping does not count. Surrogate code points are never representable.
  virtual bool canTranscodeTo(unsigned int toCheck) = 0;

  /// The encoding name the transcoder was asked for, as given.
  const XMLCh *getEncodingName() const { return m_encodingName; }
  XMLSize_t getBlockSize() const { return m_blockSize; }
  MemoryManager *getMemoryManager() const { return m_memoryManager; }

protected:
  /// Copies `encodingName` into storage from `manager`.
  XMLTranscoder(const XMLCh *encodingName, XMLSize_t blockSize, MemoryManager *manager);

private:
  XMLSize_t m_blockSize;
  XMLCh *m_encodingName;
  MemoryManager *m_memoryManager;
};

} // namespace tovra
