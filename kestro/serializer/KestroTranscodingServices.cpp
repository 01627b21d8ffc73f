/*
 * Maps an output encoding name to its properties and to a transcoder object. Name tests go through
 * one ASCII case-folding comparison, except in getBytesEqualChars, which compares exactly.
 * makeNewTranscoder tries the built-in encoders first and asks the parser library's service only
 * for names they do not take, wrapping the result so that callers see one interface. The rest
 * supplies prolog bytes, the highest unit a caller may take as representable, and two exceptions
 * that carry the encoding name along with a formatted message.
 */
#include "kestro/serializer/KestroTranscodingServices.hpp"

#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/serializer/KestroSingleByteTranscoder.hpp"
#include "kestro/serializer/KestroToTovraTranscoderWrapper.hpp"
#include "kestro/serializer/KestroUTF16Transcoder.hpp"
#include "kestro/serializer/KestroUTF8Transcoder.hpp"
#include "tovra/util/PlatformUtils.hpp"
#include "tovra/util/TransService.hpp"

namespace kestro {

// These names must stay in upper case: sameIgnoringCase folds only the caller's text, so a
// lower-case letter here would match nothing.
const KestroDOMChar KestroTranscodingServices::s_utf8String[] = u"UTF-8";
const KestroDOMChar KestroTranscodingServices::s_utf16String[] = u"UTF-16";
const KestroDOMChar KestroTranscodingServices::s_utf16LEString[] = u"UTF-16LE";
const KestroDOMChar KestroTranscodingServices::s_utf16BEString[] = u"UTF-16BE";
const KestroDOMChar KestroTranscodingServices::s_utf32String[] = u"UTF-32";
const KestroDOMChar KestroTranscodingServices::s_asciiString[] = u"ASCII";
const KestroDOMChar KestroTranscodingServices::s_usASCIIString[] = u"US-ASCII";
const KestroDOMChar KestroTranscodingServices::s_windows1250String[] = u"WINDOWS-1250";
const KestroDOMChar KestroTranscodingServices::s_iso88591String[] = u"ISO-8859-1";
const KestroDOMChar KestroTranscodingServices::s_shiftJISString[] = u"SHIFT_JIS";

// The closing zero lets length() measure the array; the length constant leaves it out, hence 3 for
// four elements.
const KestroTranscodingServices::XMLByte KestroTranscodingServices::s_UTF8ByteOrderMark[] = {
    0xEF, 0xBB, 0xBF, 0};
const KestroTranscodingServices::size_type KestroTranscodingServices::s_UTF8ByteOrderMarkLength = 3;

// Held as a code unit, not as bytes: whatever encodes it decides the order, so it comes out as FF
// FE or FE FF.
const KestroDOMChar KestroTranscodingServices::s_UTF16ByteOrderMark[] = {0xFEFF, 0};
const KestroTranscodingServices::size_type KestroTranscodingServices::s_UTF16ByteOrderMarkLength =
    1;

namespace {

// The byte order mark as "UTF-16" output carries it: little-endian, like the text after it.
const KestroTranscodingServices::XMLByte s_utf16LEProlog[] = {0xFF, 0xFE, 0};
// Gives getStreamProlog a valid pointer to return when there is nothing to write.
const KestroTranscodingServices::XMLByte s_emptyProlog[] = {0};

// Folds only a to z, by arithmetic and without a locale, so user settings cannot change which
// names match: 0x75 becomes 0x75 - 0x61 + 0x41 = 0x55.
KestroDOMChar foldASCII(KestroDOMChar unit) {
  return unit >= u'a' && unit <= u'z' ? static_cast<KestroDOMChar>(unit - u'a' + u'A') : unit;
}

// Both terminated; `name` is one of the upper-case constants.
bool sameIgnoringCase(const KestroDOMChar *encoding, const KestroDOMChar *name) {
  // A null name matches no encoding, which lets the pointer overloads of the encodingIs tests take
  // null.
  if (encoding == nullptr) {
    return false;
  }
  // A shorter `encoding` stops the loop at its own terminator, which differs from the letter in
  // `name`, so nothing is read past its end.
  for (; *name != 0; ++encoding, ++name) {
    if (foldASCII(*encoding) != *name) {
      return false;
    }
  }
  // The name has run out, so the caller's text must end here too; otherwise "UTF-16LE" would pass
  // for "UTF-16".
  return *encoding == 0;
}

} // namespace

KestroOutputTranscoder *KestroTranscodingServices::makeNewTranscoder(
    MemoryManager &manager, const KestroDOMString &encoding, eCode &code, size_type blockSize) {
  return makeNewTranscoder(manager, encoding.c_str(), code, blockSize);
}

KestroOutputTranscoder *KestroTranscodingServices::makeNewTranscoder(MemoryManager &manager,
                                                                     const KestroDOMChar *encoding,
                                                                     eCode &code,
                                                                     size_type blockSize) {
  // Set at once, because the built-in branches below return without touching it again.
  code = OK;
  if (encodingIsUTF16(encoding)) {
    // Only the exact BE name turns on big-endian order. Plain "UTF-16" stays little-endian, which
    // must agree with the FF FE that getStreamProlog gives for it.
    return new (&manager)
        KestroUTF16Transcoder(manager, sameIgnoringCase(encoding, s_utf16BEString));
  }
  if (encodingIsUTF8(encoding)) {
    return new (&manager) KestroUTF8Transcoder(manager);
  }
  // The two most common single-byte encodings need no converter: opening one loads
  // tables and code that cost about a megabyte of memory for every process.
  if (sameIgnoringCase(encoding, s_iso88591String)) {
    // The limit is the highest value in the encoding, 0xFF here and 0x7F for ASCII below;
    // getMaximumCharacterValue gives the same figures for these names.
    return new (&manager) KestroSingleByteTranscoder(manager, 0xFF);
  }
  if (sameIgnoringCase(encoding, s_usASCIIString) || sameIgnoringCase(encoding, s_asciiString)) {
    return new (&manager) KestroSingleByteTranscoder(manager, 0x7F);
  }

  tovra::XMLTransService *const service = tovra::XMLPlatformUtils::fgTransService;
  if (service == nullptr) {
    code = InternalFailure;
    return nullptr;
  }
  tovra::XMLTransService::Codes result = tovra::XMLTransService::Ok;
  // blockSize matters only on this path; the built-in transcoders above are made without it.
  tovra::XMLTranscoder *const transcoder =
      service->makeNewTranscoderFor(encoding, result, blockSize, &manager);
  // Translates the parser library's codes into our own, so that callers need not know its
  // enumeration. Codes without a case of their own become SupportFilesNotFound.
  switch (result) {
  case tovra::XMLTransService::Ok:
    code = OK;
    break;
  case tovra::XMLTransService::UnsupportedEncoding:
    code = UnsupportedEncoding;
    break;
  case tovra::XMLTransService::InternalFailure:
    code = InternalFailure;
    break;
  default:
    code = SupportFilesNotFound;
    break;
  }
  // Success needs both an Ok code and an object. An Ok with a null pointer is turned into
  // InternalFailure, so a null return never comes with OK. The delete is harmless on null and
  // frees an object that arrived together with a failure code.
  if (code != OK || transcoder == nullptr) {
    delete transcoder;
    if (code == OK) {
      code = InternalFailure;
    }
    return nullptr;
  }
  // The wrapper takes ownership of the parser transcoder, so it must not be deleted here or by the
  // caller.
  return new (&manager) KestroToTovraTranscoderWrapper(manager, transcoder);
}

void KestroTranscodingServices::destroyTranscoder(KestroOutputTranscoder *transcoder) {
  // The destructor is virtual, so deleting through the base pointer runs the right one, and for a
  // wrapper that also covers the parser transcoder it owns. Null is allowed.
  delete transcoder;
}

bool KestroTranscodingServices::encodingIsUTF8(const KestroDOMChar *encoding) {
  return sameIgnoringCase(encoding, s_utf8String);
}

bool KestroTranscodingServices::encodingIsUTF8(const KestroDOMString &encoding) {
  return encodingIsUTF8(encoding.c_str());
}

bool KestroTranscodingServices::encodingIsUTF16(const KestroDOMChar *encoding) {
  return sameIgnoringCase(encoding, s_utf16String) || sameIgnoringCase(encoding, s_utf16LEString) ||
         sameIgnoringCase(encoding, s_utf16BEString);
}

bool KestroTranscodingServices::encodingIsUTF16(const KestroDOMString &encoding) {
  return encodingIsUTF16(encoding.c_str());
}

// makeNewTranscoder has no branch for this name, so UTF-32 output is left to the parser library's
// service; the test here serves getMaximumCharacterValue.
bool KestroTranscodingServices::encodingIsUTF32(const KestroDOMChar *encoding) {
  return sameIgnoringCase(encoding, s_utf32String);
}

bool KestroTranscodingServices::encodingIsUTF32(const KestroDOMString &encoding) {
  return encodingIsUTF32(encoding.c_str());
}

bool KestroTranscodingServices::encodingIsUTF16BE(const KestroDOMString &encoding) {
  return sameIgnoringCase(encoding.c_str(), s_utf16BEString);
}

const KestroTranscodingServices::XMLByte *
KestroTranscodingServices::getStreamProlog(const KestroDOMString &encoding, size_type &length) {
  // Only the bare name gets a mark, because it leaves the byte order open. The LE and BE names
  // state the order themselves, and UTF-8 has none to state.
  if (sameIgnoringCase(encoding.c_str(), s_utf16String)) {
    length = 2;
    return s_utf16LEProlog;
  }
  length = 0;
  return s_emptyProlog;
}

KestroDOMChar KestroTranscodingServices::getMaximumCharacterValue(const KestroDOMString &encoding) {
  const KestroDOMChar *const name = encoding.c_str();
  // 0xFFFF is the largest single code unit, not the largest character: characters beyond it reach
  // a unit-by-unit check as two surrogates, both below this limit.
  if (encodingIsUTF8(name) || encodingIsUTF16(name) || encodingIsUTF32(name) ||
      sameIgnoringCase(name, s_shiftJISString)) {
    return 0xFFFF;
  }
  if (sameIgnoringCase(name, s_iso88591String)) {
    return 0xFF;
  }
  // A cautious answer for other names: ASCII is taken as representable and nothing above it, even
  // where the encoding has more, as WINDOWS-1250 does.
  return getMaximumCharacterValue();
}

KestroDOMChar KestroTranscodingServices::getMaximumCharacterValue() { return 0x7F; }

bool KestroTranscodingServices::getBytesEqualChars(const KestroDOMString &encoding) {
  // Uses equals, not sameIgnoringCase, so "us-ascii" answers false here although makeNewTranscoder
  // accepts it.
  return equals(encoding, s_asciiString) || equals(encoding, s_usASCIIString) ||
         equals(encoding, s_windows1250String);
}

void KestroTranscodingServices::initialize(MemoryManager &) {}

void KestroTranscodingServices::terminate() {}

KestroTranscodingServices::size_type
KestroTranscodingServices::length(const XMLByte *bytes) noexcept {
  size_type count = 0;
  // Null counts as an empty array and gives 0.
  if (bytes != nullptr) {
    while (bytes[count] != 0) {
      ++count;
    }
  }
  return count;
}

// --- exceptions ------------------------------------------------------------------------

namespace {

// Builds the text in a free function because the base class needs it before any member of the
// exception exists. The code goes in as its number, so UnsupportedEncoding shows as 1, followed by
// the name; a null name becomes empty text.
KestroDOMString makeTranscoderMessage(KestroTranscodingServices::eCode code,
                                      const KestroDOMChar *encoding, MemoryManager &manager) {
  KestroDOMString number(manager);
  NumberToDOMString(static_cast<long long>(code), number);
  KestroDOMString name(encoding == nullptr ? u"" : encoding, manager);
  KestroDOMString result(manager);
  return KestroMessageLoader::getMessage(result, KestroMessages::TranscoderCreationFailed_2Param,
                                         number, name);
}

KestroDOMString unrepresentableMessage(unsigned int codePoint, const KestroDOMString &encoding,
                                       MemoryManager &manager) {
  KestroDOMString hex(manager);
  NumberToHexDOMString(static_cast<unsigned long long>(codePoint), hex);
  // Code points are written the usual way, at least four hexadecimal digits.
  if (hex.length() < 4) {
    // The test above keeps the unsigned subtraction from wrapping. Two digits such as E9 get two
    // zeros and become 00E9; the five digits of 1F600 are left alone.
    hex.insert(0, 4 - hex.length(), u'0');
  }
  KestroDOMString result(manager);
  return KestroMessageLoader::getMessage(result, KestroMessages::UnrepresentableCharacter_2Param,
                                         hex, encoding);
}

} // namespace

const KestroDOMChar KestroTranscodingServices::MakeTranscoderException::s_type[] =
    u"MakeTranscoderException";

// The message is made from the `encoding` parameter, not from m_encoding, since the base is
// initialised before the members.
KestroTranscodingServices::MakeTranscoderException::MakeTranscoderException(
    eCode code, const KestroDOMChar *encoding, MemoryManager &manager, const Locator *locator)
    : XSLException(makeTranscoderMessage(code, encoding, manager), manager, locator), m_code(code),
      m_encoding(encoding == nullptr ? u"" : encoding, manager) {}

// The name is copied with the source exception's memory manager, as no manager can be passed in
// when an exception is copied by a throw.
KestroTranscodingServices::MakeTranscoderException::MakeTranscoderException(
    const MakeTranscoderException &other)
    : XSLException(other), m_code(other.m_code),
      m_encoding(other.m_encoding, other.getMemoryManager()) {}

KestroTranscodingServices::MakeTranscoderException::~MakeTranscoderException() = default;

const KestroDOMChar *KestroTranscodingServices::MakeTranscoderException::getType() const {
  return s_type;
}

const KestroDOMChar KestroTranscodingServices::UnrepresentableCharacterException::s_type[] =
    u"UnrepresentableCharacterException";

// Follows the same order as MakeTranscoderException: message first, from the parameters, then the
// members that the getters return.
KestroTranscodingServices::UnrepresentableCharacterException::UnrepresentableCharacterException(
    unsigned int codePoint, const KestroDOMString &encoding, MemoryManager &manager,
    const Locator *locator)
    : XSLException(unrepresentableMessage(codePoint, encoding, manager), manager, locator),
      m_codePoint(codePoint), m_encoding(encoding, manager) {}

KestroTranscodingServices::UnrepresentableCharacterException::UnrepresentableCharacterException(
    const UnrepresentableCharacterException &other)
    : XSLException(other), m_codePoint(other.m_codePoint),
      m_encoding(other.m_encoding, other.getMemoryManager()) {}

KestroTranscodingServices::UnrepresentableCharacterException::~UnrepresentableCharacterException() =
    default;

const KestroDOMChar *KestroTranscodingServices::UnrepresentableCharacterException::getType() const {
  return s_type;
}

} // namespace kestro
