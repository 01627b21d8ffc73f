#include "tovra/internal/IcuTranscoder.hpp"

#include "tovra/internal/Utf.hpp"
#include "tovra/util/TranscodingException.hpp"
#include "tovra/util/XMLString.hpp"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/uset.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

namespace tovra::detail {

namespace {

// Work per call is bounded so that a huge destination does not make a huge
// scratch buffer; the caller's loop simply comes back for the rest.
constexpr XMLSize_t kMaxUnitsPerCall = XMLSize_t(1) << 20;
constexpr XMLSize_t kMaxBytesPerCall = XMLSize_t(1) << 22;

// Grow-only scratch storage from the transcoder's manager. Contents are not
// kept across growth: callers reserve before they fill.
template <typename T> class Scratch {
public:
  explicit Scratch(MemoryManager *manager) : m_manager(manager) {}
  Scratch(const Scratch &) = delete;
  Scratch &operator=(const Scratch &) = delete;
  ~Scratch() {
    if (m_data != nullptr) {
      m_manager->deallocate(m_data);
    }
  }
  T *reserve(XMLSize_t count) {
    if (count > m_capacity) {
      T *fresh = static_cast<T *>(m_manager->allocate(count * sizeof(T)));
      if (m_data != nullptr) {
        m_manager->deallocate(m_data);
      }
      m_data = fresh;
      m_capacity = count;
    }
    return m_data;
  }
  T *data() const { return m_data; }

private:
  MemoryManager *m_manager;
  T *m_data = nullptr;
  XMLSize_t m_capacity = 0;
};

std::u16string hexText(unsigned long value, int digits) {
  static const char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string out;
  do {
    out.insert(out.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0 || static_cast<int>(out.size()) < digits);
  return out;
}

bool isStateless(UConverterType type) {
  switch (type) {
  case UCNV_SBCS:
  case UCNV_DBCS:
  case UCNV_MBCS:
  case UCNV_LATIN_1:
  case UCNV_US_ASCII:
  case UCNV_UTF8:
  case UCNV_CESU8:
  case UCNV_UTF16_BigEndian:
  case UCNV_UTF16_LittleEndian:
  case UCNV_UTF32_BigEndian:
  case UCNV_UTF32_LittleEndian:
    return true;
  default:
    return false;
  }
}

// Opens the converter for a name, with the byte-order-less Unicode forms
// pinned to big endian (they would otherwise read and write marks on their
// own) and fallback mappings off.
UConverter *openConverter(const XMLCh *encodingName, XMLTransService::Codes &resultCode) {
  resultCode = XMLTransService::UnsupportedEncoding;
  XMLSize_t length = XMLString::stringLen(encodingName);
  if (length == 0 || length > 96) {
    return nullptr;
  }
  char name[100];
  for (XMLSize_t i = 0; i < length; ++i) {
    XMLCh c = encodingName[i];
    if (c >= 0x80 || c == u',' || c == u'=') {
      return nullptr;
    }
    name[i] = static_cast<char>(c);
  }
  name[length] = 0;

  UErrorCode err = U_ZERO_ERROR;
  UConverter *converter = ucnv_open(name, &err);
  if (U_FAILURE(err)) {
    resultCode = err == U_MEMORY_ALLOCATION_ERROR ? XMLTransService::InternalFailure
                                                  : XMLTransService::UnsupportedEncoding;
    return nullptr;
  }
  UConverterType type = ucnv_getType(converter);
  if (type == UCNV_UTF16 || type == UCNV_UTF32) {
    ucnv_close(converter);
    err = U_ZERO_ERROR;
    converter = ucnv_open(type == UCNV_UTF16 ? "UTF-16BE" : "UTF-32BE", &err);
    if (U_FAILURE(err)) {
      resultCode = XMLTransService::InternalFailure;
      return nullptr;
    }
  }
  ucnv_setFallback(converter, false);
  resultCode = XMLTransService::Ok;
  return converter;
}

class IcuTranscoder final : public XMLTranscoder {
public:
  IcuTranscoder(const XMLCh *encodingName, UConverter *converter, USet *roundTrip,
                XMLSize_t blockSize, MemoryManager *manager)
      : XMLTranscoder(encodingName, blockSize, manager), m_converter(converter),
        m_roundTrip(roundTrip), m_work(manager), m_workIndex(manager), m_bytes(manager),
        m_units(manager), m_offsets(manager) {
    m_stateless = isStateless(ucnv_getType(converter));
    int8_t maxCharSize = ucnv_getMaxCharSize(converter);
    m_maxCharSize = maxCharSize > 0 ? static_cast<XMLSize_t>(maxCharSize) : 4;
    // Replacement follows the encoding's own repertoire: U+FFFD where it is
    // there (the Unicode forms, GB18030), else '?', else the converter's
    // substitution bytes through its callback.
    if (uset_contains(m_roundTrip, 0xFFFD)) {
      m_replacement = 0xFFFD;
    } else if (uset_contains(m_roundTrip, u'?')) {
      m_replacement = u'?';
    }
  }

  ~IcuTranscoder() override {
    ucnv_close(m_converter);
    uset_close(m_roundTrip);
  }

  bool canTranscodeTo(unsigned int toCheck) override {
    if (toCheck > 0x10FFFF || isSurrogate(toCheck)) {
      return false;
    }
    return uset_contains(m_roundTrip, static_cast<UChar32>(toCheck));
  }

  XMLSize_t transcodeTo(const XMLCh *srcData, XMLSize_t srcCount, XMLByte *toFill,
                        XMLSize_t maxBytes, XMLSize_t &charsEaten, UnRepOpts options) override;

  XMLSize_t transcodeFrom(const XMLByte *srcData, XMLSize_t srcCount, XMLCh *toFill,
                          XMLSize_t maxChars, XMLSize_t &bytesEaten,
                          unsigned char *charSizes) override;

private:
  [[noreturn]] void throwUnrepresentable(UChar32 cp) const;
  [[noreturn]] void throwInvalidBytes(const char *bytes, int8_t length) const;
  // Moves a shift-state converter's state over the given prefix, the part
  // of a trial conversion that the call accepted.
  void advanceFromUnicode(const UChar *work, XMLSize_t length);
  void advanceToUnicode(const char *bytes, XMLSize_t length);

  UConverter *m_converter;
  USet *m_roundTrip;
  bool m_stateless = true;
  XMLSize_t m_maxCharSize = 4;
  UChar32 m_replacement = -1;
  Scratch<UChar> m_work;
  Scratch<XMLSize_t> m_workIndex;
  Scratch<char> m_bytes;
  Scratch<UChar> m_units;
  Scratch<int32_t> m_offsets;
};

void IcuTranscoder::throwUnrepresentable(UChar32 cp) const {
  std::u16string message = u"The character U+" + hexText(static_cast<unsigned long>(cp), 4);
  if (isSurrogate(static_cast<char32_t>(cp))) {
    message += u" (a lone surrogate)";
  }
  message += u" cannot be represented in the encoding '";
  message += getEncodingName();
  message += u"'";
  throw TranscodingException(__FILE__, __LINE__, message.c_str(), getMemoryManager());
}

void IcuTranscoder::throwInvalidBytes(const char *bytes, int8_t length) const {
  std::u16string message = u"The byte sequence";
  for (int8_t i = 0; i < length; ++i) {
    message += u" 0x" + hexText(static_cast<unsigned char>(bytes[i]), 2);
  }
  message += u" is not valid in the encoding '";
  message += getEncodingName();
  message += u"'";
  throw TranscodingException(__FILE__, __LINE__, message.c_str(), getMemoryManager());
}

// A converter for one trial conversion of a shift-state encoding: a copy of
// the transcoder's own, so that its state moves only over what is accepted.
class TrialConverter {
public:
  explicit TrialConverter(const UConverter *from) {
    UErrorCode err = U_ZERO_ERROR;
    m_converter = ucnv_clone(from, &err);
    if (U_FAILURE(err)) {
      ucnv_close(m_converter);
      m_converter = nullptr;
      throw TranscodingException(__FILE__, __LINE__, u"The converter state could not be copied");
    }
  }
  TrialConverter(const TrialConverter &) = delete;
  TrialConverter &operator=(const TrialConverter &) = delete;
  ~TrialConverter() { ucnv_close(m_converter); }
  UConverter *get() const { return m_converter; }

private:
  UConverter *m_converter = nullptr;
};

void IcuTranscoder::advanceFromUnicode(const UChar *work, XMLSize_t length) {
  char sink[64];
  const UChar *source = work;
  const UChar *end = work + length;
  UErrorCode err = U_ZERO_ERROR;
  do {
    err = U_ZERO_ERROR;
    char *target = sink;
    ucnv_fromUnicode(m_converter, &target, sink + sizeof sink, &source, end, nullptr, false, &err);
  } while (err == U_BUFFER_OVERFLOW_ERROR);
}

void IcuTranscoder::advanceToUnicode(const char *bytes, XMLSize_t length) {
  UChar sink[64];
  const char *source = bytes;
  const char *end = bytes + length;
  UErrorCode err = U_ZERO_ERROR;
  do {
    err = U_ZERO_ERROR;
    UChar *target = sink;
    ucnv_toUnicode(m_converter, &target, sink + 64, &source, end, nullptr, false, &err);
  } while (err == U_BUFFER_OVERFLOW_ERROR);
}

XMLSize_t IcuTranscoder::transcodeTo(const XMLCh *srcData, XMLSize_t srcCount, XMLByte *toFill,
                                     XMLSize_t maxBytes, XMLSize_t &charsEaten, UnRepOpts options) {
  charsEaten = 0;
  if (srcData == nullptr || toFill == nullptr || srcCount == 0 || maxBytes == 0) {
    return 0;
  }
  maxBytes = std::min(maxBytes, kMaxBytesPerCall);

  // A high surrogate that ends the input may be the first half of a pair whose
  // second half comes with the next call: it is not eaten.
  XMLSize_t count = srcCount;
  if (U16_IS_LEAD(srcData[count - 1])) {
    --count;
  }

  // Every character takes at least one byte, so no more than maxBytes of them
  // can be written. The work text holds the characters to hand to the
  // converter, unrepresentable ones already replaced, and for each work unit
  // the index of its character in the source.
  const XMLSize_t maxChars = std::min(maxBytes, kMaxUnitsPerCall);
  const XMLSize_t workCapacity = std::min(2 * maxChars, count) + 2;
  UChar *work = m_work.reserve(workCapacity);
  XMLSize_t *workIndex = m_workIndex.reserve(workCapacity);
  XMLSize_t workLength = 0;
  XMLSize_t scanned = 0;
  for (XMLSize_t chars = 0; scanned < count && chars < maxChars; ++chars) {
    UChar32 cp = srcData[scanned];
    XMLSize_t units = 1;
    if (U16_IS_LEAD(srcData[scanned]) && scanned + 1 < count &&
        U16_IS_TRAIL(srcData[scanned + 1])) {
      cp = U16_GET_SUPPLEMENTARY(srcData[scanned], srcData[scanned + 1]);
      units = 2;
    }
    bool representable = !U_IS_SURROGATE(cp) && uset_contains(m_roundTrip, cp);
    if (representable) {
      for (XMLSize_t k = 0; k < units; ++k) {
        work[workLength] = srcData[scanned + k];
        workIndex[workLength++] = scanned;
      }
    } else if (options == UnRep_Throw) {
      if (scanned == 0) {
        throwUnrepresentable(cp);
      }
      break;
    } else {
      // Without a replacement character of its own, a lone surrogate makes
      // the converter write its substitution bytes.
      UChar32 replacement = m_replacement >= 0 ? m_replacement : 0xD800;
      work[workLength] = static_cast<UChar>(replacement);
      workIndex[workLength++] = scanned;
    }
    scanned += units;
  }
  workIndex[workLength] = scanned;
  if (workLength == 0) {
    return 0;
  }

  // Convert into scratch with room to spare, so that the character that
  // crosses maxBytes is seen whole and can be left out.
  const XMLSize_t margin = 4 * m_maxCharSize + 16;
  const XMLSize_t capacity = std::min(maxBytes, workLength * m_maxCharSize) + margin;
  char *bytes = m_bytes.reserve(capacity);
  int32_t *offsets = m_offsets.reserve(capacity);
  UErrorCode err = U_ZERO_ERROR;
  if (options == UnRep_Throw) {
    ucnv_setFromUCallBack(m_converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  } else {
    ucnv_setFromUCallBack(m_converter, UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr,
                          &err);
  }
  // A stateless converter starts every call afresh; a shift-state one is
  // tried on a copy and then moved over the accepted part only.
  std::optional<TrialConverter> trial;
  UConverter *converter = m_converter;
  if (m_stateless) {
    ucnv_resetFromUnicode(m_converter);
  } else {
    trial.emplace(m_converter);
    converter = trial->get();
  }
  err = U_ZERO_ERROR;
  char *target = bytes;
  const UChar *source = work;
  ucnv_fromUnicode(converter, &target, bytes + capacity, &source, work + workLength, offsets,
                   static_cast<UBool>(m_stateless), &err);
  const XMLSize_t produced = static_cast<XMLSize_t>(target - bytes);
  const bool overflow = err == U_BUFFER_OVERFLOW_ERROR;

  // Where the converter got to when it stopped on its own: the end of the
  // work text, or the start of a character it refused.
  XMLSize_t workEnd = workLength;
  if (U_FAILURE(err) && !overflow) {
    UChar invalid[4];
    int8_t invalidLength = 4;
    UErrorCode ignored = U_ZERO_ERROR;
    ucnv_getInvalidUChars(converter, invalid, &invalidLength, &ignored);
    XMLSize_t consumed = static_cast<XMLSize_t>(source - work);
    workEnd = consumed >= static_cast<XMLSize_t>(invalidLength) ? consumed - invalidLength : 0;
    if (workEnd == 0) {
      throwUnrepresentable(invalidLength > 0 ? invalid[0] : 0xFFFD);
    }
  }

  // Output bytes come in runs, one run per source character (offsets name the
  // character; bytes without one, such as a closing shift sequence, belong to
  // the run before). A run counts when it ends within maxBytes and is known to
  // be whole: the last run is not when the scratch overflowed.
  XMLSize_t accepted = 0;
  XMLSize_t j = 0;
  while (j < produced) {
    int32_t start = offsets[j] >= 0 ? offsets[j] : 0;
    XMLSize_t k = j + 1;
    while (k < produced && (offsets[k] == offsets[j] || offsets[k] < 0)) {
      ++k;
    }
    bool whole = k < produced || !overflow;
    if (!whole || k > maxBytes) {
      workEnd = static_cast<XMLSize_t>(start);
      break;
    }
    accepted = k;
    j = k;
  }

  std::memcpy(toFill, bytes, accepted);
  if (!m_stateless) {
    advanceFromUnicode(work, workEnd);
  }
  XMLSize_t written = accepted;
  charsEaten = workIndex[workEnd];
  return written;
}

XMLSize_t IcuTranscoder::transcodeFrom(const XMLByte *srcData, XMLSize_t srcCount, XMLCh *toFill,
                                       XMLSize_t maxChars, XMLSize_t &bytesEaten,
                                       unsigned char *charSizes) {
  bytesEaten = 0;
  if (srcData == nullptr || toFill == nullptr || srcCount == 0 || maxChars == 0) {
    return 0;
  }
  maxChars = std::min(maxChars, kMaxUnitsPerCall);
  srcCount = std::min(srcCount, kMaxBytesPerCall);

  const XMLSize_t capacity = std::min(maxChars, 2 * srcCount) + 8;
  UChar *units = m_units.reserve(capacity);
  int32_t *offsets = m_offsets.reserve(capacity);
  UErrorCode err = U_ZERO_ERROR;
  ucnv_setToUCallBack(m_converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  std::optional<TrialConverter> trial;
  UConverter *converter = m_converter;
  if (m_stateless) {
    ucnv_resetToUnicode(m_converter);
  } else {
    trial.emplace(m_converter);
    converter = trial->get();
  }
  err = U_ZERO_ERROR;
  UChar *target = units;
  const char *begin = reinterpret_cast<const char *>(srcData);
  const char *source = begin;
  ucnv_toUnicode(converter, &target, units + capacity, &source, begin + srcCount, offsets, false,
                 &err);
  const XMLSize_t produced = static_cast<XMLSize_t>(target - units);
  const XMLSize_t consumed = static_cast<XMLSize_t>(source - begin);
  const bool overflow = err == U_BUFFER_OVERFLOW_ERROR;

  // Where the whole, valid characters of the input end: before the bytes of
  // an incomplete sequence the converter holds back, or before an invalid
  // sequence.
  XMLSize_t validEnd = consumed;
  char invalid[32];
  int8_t invalidLength = 0;
  if (U_SUCCESS(err)) {
    UErrorCode ignored = U_ZERO_ERROR;
    int32_t pending = ucnv_toUCountPending(converter, &ignored);
    if (U_SUCCESS(ignored) && pending > 0) {
      validEnd = consumed - std::min(consumed, static_cast<XMLSize_t>(pending));
    }
  } else if (!overflow) {
    invalidLength = sizeof invalid;
    UErrorCode ignored = U_ZERO_ERROR;
    ucnv_getInvalidChars(converter, invalid, &invalidLength, &ignored);
    validEnd = consumed - std::min(consumed, static_cast<XMLSize_t>(invalidLength));
  }

  // Group the units by the source character they came from, as on the way
  // out; a group counts when it fits maxChars and is known to be whole.
  XMLSize_t accepted = 0;
  XMLSize_t eaten = validEnd;
  XMLSize_t j = 0;
  XMLSize_t previousStart = 0;
  XMLSize_t previousFirstUnit = 0;
  bool anyGroup = false;
  while (j < produced) {
    XMLSize_t start = offsets[j] >= 0 ? static_cast<XMLSize_t>(offsets[j]) : previousStart;
    XMLSize_t k = j + 1;
    while (k < produced && (offsets[k] == offsets[j] || offsets[k] < 0)) {
      ++k;
    }
    bool whole = k < produced || !overflow;
    if (!whole || k > maxChars) {
      eaten = start;
      break;
    }
    if (charSizes != nullptr) {
      if (anyGroup) {
        charSizes[previousFirstUnit] =
            static_cast<unsigned char>(std::min<XMLSize_t>(start - previousStart, 255));
      }
      for (XMLSize_t u = j; u < k; ++u) {
        charSizes[u] = 0;
      }
    }
    // The first character also accounts for bytes before it that gave no
    // output (a shift sequence).
    previousStart = anyGroup ? start : 0;
    previousFirstUnit = j;
    anyGroup = true;
    accepted = k;
    j = k;
  }
  if (charSizes != nullptr && anyGroup) {
    charSizes[previousFirstUnit] =
        static_cast<unsigned char>(std::min<XMLSize_t>(eaten - previousStart, 255));
  }

  if (eaten == 0 && accepted == 0 && invalidLength > 0) {
    throwInvalidBytes(invalid, invalidLength);
  }

  std::memcpy(toFill, units, accepted * sizeof(XMLCh));
  if (!m_stateless) {
    advanceToUnicode(begin, eaten);
  }
  bytesEaten = eaten;
  return accepted;
}

} // namespace

XMLTranscoder *makeIcuTranscoder(const XMLCh *encodingName, XMLTransService::Codes &resultCode,
                                 XMLSize_t blockSize, MemoryManager *manager) {
  UConverter *converter = openConverter(encodingName, resultCode);
  if (converter == nullptr) {
    return nullptr;
  }
  UErrorCode err = U_ZERO_ERROR;
  USet *roundTrip = uset_openEmpty();
  ucnv_getUnicodeSet(converter, roundTrip, UCNV_ROUNDTRIP_SET, &err);
  if (U_FAILURE(err)) {
    uset_close(roundTrip);
    ucnv_close(converter);
    resultCode = XMLTransService::InternalFailure;
    return nullptr;
  }
  uset_removeRange(roundTrip, 0xD800, 0xDFFF);
  uset_freeze(roundTrip);
  try {
    return new (manager) IcuTranscoder(encodingName, converter, roundTrip, blockSize, manager);
  } catch (...) {
    uset_close(roundTrip);
    ucnv_close(converter);
    throw;
  }
}

XMLCh *icuCanonicalName(const XMLCh *encodingName, MemoryManager *manager) {
  XMLTransService::Codes code = XMLTransService::Ok;
  UConverter *converter = openConverter(encodingName, code);
  if (converter == nullptr) {
    return nullptr;
  }
  UErrorCode err = U_ZERO_ERROR;
  const char *name = ucnv_getName(converter, &err);
  XMLCh *result = nullptr;
  if (U_SUCCESS(err) && name != nullptr) {
    XMLSize_t length = std::strlen(name);
    result = static_cast<XMLCh *>(manager->allocate((length + 1) * sizeof(XMLCh)));
    for (XMLSize_t i = 0; i <= length; ++i) {
      result[i] = static_cast<unsigned char>(name[i]);
    }
  }
  ucnv_close(converter);
  return result;
}

} // namespace tovra::detail
