// Encoding names, their properties, and the making of output transcoders.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/XSLException.hpp"

#include <cstddef>

namespace kestro {

class KestroOutputTranscoder;

/// Answers questions about output encoding names and makes the transcoders that
/// KestroOutputStream uses. UTF-8 and UTF-16 are encoded by the library's own code;
/// every other encoding by a transcoder of the parser library, wrapped. Encoding names
/// compare without regard to ASCII case unless an operation says otherwise.
class KestroTranscodingServices {
public:
  using size_type = std::size_t;
  using XMLByte = unsigned char;

  /// The result of a transcoder call or of making one.
  enum eCode {
    OK = 0,
    UnsupportedEncoding = 1,
    InternalFailure = 2,
    /// Any other failure the parser library reports.
    SupportFilesNotFound = 3,
    /// The next character cannot be written in the encoding (or is a lone surrogate);
    /// nothing of it was eaten. The caller decides between a reference and an error.
    UnrepresentableCharacter = 4
  };

  /// A new transcoder from `manager` (destroy it with destroyTranscoder), and OK in
  /// `code`; or null and the reason. UTF-8 and the UTF-16 names give the library's own
  /// transcoders; "UTF-16" and "UTF-16LE" are little-endian, "UTF-16BE" big-endian.
  static KestroOutputTranscoder *makeNewTranscoder(MemoryManager &manager,
                                                   const KestroDOMString &encoding, eCode &code,
                                                   size_type blockSize);
  static KestroOutputTranscoder *makeNewTranscoder(MemoryManager &manager,
                                                   const KestroDOMChar *encoding, eCode &code,
                                                   size_type blockSize);
  static void destroyTranscoder(KestroOutputTranscoder *transcoder);

  static bool encodingIsUTF8(const KestroDOMChar *encoding);
  static bool encodingIsUTF8(const KestroDOMString &encoding);
  /// "UTF-16", "UTF-16LE" or "UTF-16BE".
  static bool encodingIsUTF16(const KestroDOMChar *encoding);
  static bool encodingIsUTF16(const KestroDOMString &encoding);
  static bool encodingIsUTF32(const KestroDOMChar *encoding);
  static bool encodingIsUTF32(const KestroDOMString &encoding);
  /// True for "UTF-16BE" only: the one name whose units are written high byte first.
  static bool encodingIsUTF16BE(const KestroDOMString &encoding);

  using XMLByteVectorType = KestroVector<XMLByte>;

  /// The bytes a stream writes before any text: FF FE for "UTF-16", none otherwise.
  /// The answer is a static array; `length` receives its size.
  static const XMLByte *getStreamProlog(const KestroDOMString &encoding, size_type &length);

  /// The highest code unit the encoding is taken to represent: 0xFF for ISO-8859-1,
  /// 0xFFFF for the UTF names and Shift_JIS, 0x7F for every other name.
  static KestroDOMChar getMaximumCharacterValue(const KestroDOMString &encoding);
  /// 0x7F.
  static KestroDOMChar getMaximumCharacterValue();

  /// Whether every byte of the encoding is the character of the same number, for the
  /// exact (case-sensitive) names "ASCII", "US-ASCII" and "WINDOWS-1250".
  static bool getBytesEqualChars(const KestroDOMString &encoding);

  /// Create and free the process-wide state (there is none beyond the constants; kept so
  /// that start-up code can call them in its fixed order).
  static void initialize(MemoryManager &manager);
  static void terminate();

  /// Bytes up to the terminator.
  static size_type length(const XMLByte *bytes) noexcept;

  static const KestroDOMChar s_utf8String[];
  static const KestroDOMChar s_utf16String[];
  static const KestroDOMChar s_utf16LEString[];
  static const KestroDOMChar s_utf16BEString[];
  static const KestroDOMChar s_utf32String[];
  static const KestroDOMChar s_asciiString[];
  static const KestroDOMChar s_usASCIIString[];
  static const KestroDOMChar s_windows1250String[];
  static const KestroDOMChar s_iso88591String[];
  static const KestroDOMChar s_shiftJISString[];

  /// EF BB BF.
  static const XMLByte s_UTF8ByteOrderMark[];
  static const size_type s_UTF8ByteOrderMarkLength;
  /// The unit 0xFEFF.
  static const KestroDOMChar s_UTF16ByteOrderMark[];
  static const size_type s_UTF16ByteOrderMarkLength;

  /// Making a transcoder failed with the parser library's code.
  class MakeTranscoderException : public XSLException {
  public:
    MakeTranscoderException(eCode code, const KestroDOMChar *encoding, MemoryManager &manager,
                            const Locator *locator = nullptr);
    MakeTranscoderException(const MakeTranscoderException &other);
    ~MakeTranscoderException() override;

    const KestroDOMChar *getType() const override;
    eCode getCode() const noexcept { return m_code; }
    const KestroDOMString &getEncoding() const noexcept { return m_encoding; }

    /// "MakeTranscoderException".
    static const KestroDOMChar s_type[];

  private:
    const eCode m_code;
    const KestroDOMString m_encoding;
  };

  /// A character that the output encoding cannot represent where no character reference
  /// can stand for it.
  class UnrepresentableCharacterException : public XSLException {
  public:
    UnrepresentableCharacterException(unsigned int codePoint, const KestroDOMString &encoding,
                                      MemoryManager &manager, const Locator *locator = nullptr);
    UnrepresentableCharacterException(const UnrepresentableCharacterException &other);
    ~UnrepresentableCharacterException() override;

    const KestroDOMChar *getType() const override;
    unsigned int getCodePoint() const noexcept { return m_codePoint; }
    const KestroDOMString &getEncoding() const noexcept { return m_encoding; }

    /// "UnrepresentableCharacterException".
    static const KestroDOMChar s_type[];

  private:
    const unsigned int m_codePoint;
    const KestroDOMString m_encoding;
  };
};

} // namespace kestro
