// The byte stream that serializers' text is encoded into.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/XSLException.hpp"
#include "kestro/serializer/KestroTranscodingServices.hpp"
#include "tovra/util/XMemory.hpp"

#include <cstddef>

namespace kestro {

class KestroOutputTranscoder;

/// Buffers UTF-16 units, encodes them in the output encoding and hands the bytes to a
/// device (writeData). Subclasses are the devices: a file, a C stdio stream, a standard
/// library stream, nothing, or a host's callbacks.
///
/// Until an encoding is set, text is written in the local code page (UTF-8). UTF-16
/// output is written by the stream itself: "UTF-16" (with the byte order mark FF FE) and
/// "UTF-16LE" little-endian, "UTF-16BE" big-endian, on every host.
///
/// Errors are exceptions. A character the encoding cannot represent throws
/// UnrepresentableCharacterException (serializers that can write a character reference
/// ask canTranscodeTo first); a failing device throws the subclass's write exception.
/// A high surrogate that ends a buffer is kept for the next write so that a pair is never
/// split between two conversions.
///
/// The stream does not flush on destruction: callers flush (serializers do at
/// endDocument), so a failure is reported where it can be handled.
class KestroOutputStream : public tovra::XMemory {
public:
  using size_type = std::size_t;
  using XMLByte = KestroTranscodingServices::XMLByte;
  using BufferType = KestroVector<KestroDOMChar>;
  using TranscodeVectorType = KestroVector<char>;

  enum { eDefaultBufferSize = 512, eDefaultTranscoderBlockSize = 1024 };

  explicit KestroOutputStream(MemoryManager &manager, size_type bufferSize = eDefaultBufferSize,
                              size_type transcoderBlockSize = eDefaultTranscoderBlockSize,
                              bool throwTranscodeException = true);
  virtual ~KestroOutputStream();

  /// Writes the newline string.
  virtual void newline();
  /// "\r\n" unless the device says otherwise.
  virtual const KestroDOMChar *getNewlineString() const;

  /// "\r\n".
  static const KestroDOMChar s_defaultNewlineString[];

  // Units are buffered and encoded; bytes go to the device at once, without flushing the
  // unit buffer first (KestroOutputStreamPrintWriter keeps the order of the two).
  void write(KestroDOMChar unit);
  /// Up to the terminator.
  void write(const KestroDOMChar *units);
  void write(const KestroDOMChar *units, size_type length);
  void write(char byte);
  /// Up to the terminator.
  void write(const char *bytes);
  void write(const char *bytes, size_type length);

  /// The buffered units and then the device.
  void flush();
  /// Encodes and writes the buffered units. A high surrogate ending the buffer stays in
  /// it, waiting for its low half.
  void flushBuffer();
  /// Encodes and writes every buffered unit, a trailing high surrogate included (which
  /// then fails as a lone surrogate). For writers that put bytes after the units.
  void flushAllUnits();
  /// flush(), then releases the device (a file is closed and its close checked). Writing
  /// after close is an error of the device.
  void close();

  /// Flushes what is buffered, then uses buffers of `size` units (at least 1).
  void setBufferSize(size_type size);
  size_type getBufferSize() const noexcept { return m_bufferSize; }

  /// Flushes, switches the encoding and writes the encoding's prolog (FF FE for
  /// "UTF-16"). Throws UnsupportedEncodingException for a name neither the library nor
  /// the parser library knows, TranscoderInternalFailureException when making the
  /// transcoder fails otherwise.
  void setOutputEncoding(const KestroDOMString &encoding);
  /// Empty until setOutputEncoding.
  const KestroDOMString &getOutputEncoding() const noexcept { return m_encoding; }
  /// Null in UTF-16 mode and before an encoding is set.
  KestroOutputTranscoder *getTranscoder() const noexcept { return m_transcoder; }
  bool getWriteAsUTF16() const noexcept { return m_writeAsUTF16; }

  /// Whether the output encoding represents the code point; true without a transcoder
  /// (UTF-16, and the local code page, which is UTF-8). Surrogate code points are never
  /// representable through a transcoder.
  bool canTranscodeTo(unsigned int codePoint) const;

  /// With the flag set (the default) a character that cannot be encoded throws; cleared,
  /// it is written as the encoding's replacement character.
  bool getThrowTranscodeException() const noexcept { return m_throwTranscodeException; }
  void setThrowTranscodeException(bool flag) noexcept { m_throwTranscodeException = flag; }

  MemoryManager &getMemoryManager() const noexcept { return m_memoryManager; }

  /// `message` immediately followed by "The system error code (errno) is <code>." and
  /// answers `result`.
  static KestroDOMString &formatMessage(const KestroDOMString &message, int errorCode,
                                        KestroDOMString &result);

  /// The base of the stream's exceptions; also thrown directly with a device's message.
  class KestroOutputStreamException : public XSLException {
  public:
    KestroOutputStreamException(const KestroDOMString &message, MemoryManager &manager,
                                const Locator *locator = nullptr);
    KestroOutputStreamException(const KestroOutputStreamException &other);
    ~KestroOutputStreamException() override;

    /// "KestroFileOutputStreamException".
    const KestroDOMChar *getType() const override;
  };

  class UnsupportedEncodingException : public KestroOutputStreamException {
  public:
    UnsupportedEncodingException(const KestroDOMString &encoding, MemoryManager &manager,
                                 const Locator *locator = nullptr);
    UnsupportedEncodingException(const UnsupportedEncodingException &other);
    ~UnsupportedEncodingException() override;

    /// "UnsupportedEncodingException".
    const KestroDOMChar *getType() const override;
    const KestroDOMString &getEncoding() const noexcept { return m_encoding; }

  private:
    const KestroDOMString m_encoding;
  };

  class TranscoderInternalFailureException : public KestroOutputStreamException {
  public:
    TranscoderInternalFailureException(const KestroDOMString &encoding, MemoryManager &manager,
                                       const Locator *locator = nullptr);
    TranscoderInternalFailureException(const TranscoderInternalFailureException &other);
    ~TranscoderInternalFailureException() override;

    /// "TranscoderInternalFailureException".
    const KestroDOMChar *getType() const override;
    const KestroDOMString &getEncoding() const noexcept { return m_encoding; }

  private:
    const KestroDOMString m_encoding;
  };

  class TranscodingException : public KestroOutputStreamException {
  public:
    explicit TranscodingException(MemoryManager &manager, const Locator *locator = nullptr);
    TranscodingException(const TranscodingException &other);
    ~TranscodingException() override;

    /// "TranscodingException".
    const KestroDOMChar *getType() const override;
  };

protected:
  /// Hands `count` encoded bytes to the device; throws when the device does not take
  /// them all.
  virtual void writeData(const char *bytes, size_type count) = 0;
  /// Flushes the device.
  virtual void doFlush() = 0;
  /// Releases the device; nothing by default.
  virtual void doClose();

  /// Flushes, then encodes with `transcoder` (adopted: the stream destroys it) under the
  /// name `encoding`, for devices with an encoding of their own. No prolog is written.
  void adoptTranscoder(KestroOutputTranscoder *transcoder, const KestroDOMString &encoding);

  /// Encodes `length` units into `bytes` (replacing its contents). Throws for a character
  /// that cannot be encoded (with the throw flag set) and for a failing transcoder.
  void transcode(const KestroDOMChar *units, size_type length, TranscodeVectorType &bytes);

  KestroOutputStream(const KestroOutputStream &) = delete;
  KestroOutputStream &operator=(const KestroOutputStream &) = delete;

private:
  /// Encodes and writes `length` units at once; a trailing high surrogate is left when
  /// `keepHighSurrogate` is set and answered as the count not written.
  size_type writeUnits(const KestroDOMChar *units, size_type length, bool keepHighSurrogate);
  void writeBuffer(bool keepHighSurrogate);
  void destroyTranscoder();
  void transcodeThrough(KestroOutputTranscoder &transcoder, const KestroDOMChar *units,
                        size_type length, TranscodeVectorType &bytes, bool localCodePage);
  [[noreturn]] void throwUnrepresentable(const KestroDOMChar *units, size_type remaining) const;

  MemoryManager &m_memoryManager;
  const size_type m_transcoderBlockSize;
  KestroOutputTranscoder *m_transcoder = nullptr;
  size_type m_bufferSize;
  BufferType m_buffer;
  KestroDOMString m_encoding;
  bool m_writeAsUTF16 = false;
  bool m_utf16BigEndian = false;
  bool m_throwTranscodeException;
  TranscodeVectorType m_transcodingBuffer;
};

} // namespace kestro
