#include "tovra/util/TransService.hpp"

#include "tovra/util/XMLString.hpp"

namespace tovra {

namespace {
// Encoding names are ASCII. Commas and equals signs would let a name smuggle
// options to the back end ("UTF-16,version=1"), so they are refused with
// everything else outside the name characters.
bool isAcceptableName(const XMLCh *name) {
  if (name == nullptr || *name == 0) {
    return false;
  }
  for (; *name != 0; ++name) {
    XMLCh c = *name;
    bool ok = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
              c == u'-' || c == u'_' || c == u'.' || c == u':' || c == u'+' || c == u'(' ||
              c == u')';
    if (!ok) {
      return false;
    }
  }
  return true;
}
} // namespace

XMLTransService::~XMLTransService() = default;

XMLTranscoder *XMLTransService::makeNewTranscoderFor(const XMLCh *encodingName, Codes &resultCode,
                                                     XMLSize_t blockSize, MemoryManager *manager) {
  if (manager == nullptr) {
    manager = XMLPlatformUtils::fgMemoryManager;
  }
  if (!isAcceptableName(encodingName)) {
    resultCode = UnsupportedEncoding;
    return nullptr;
  }
  return makeNewXMLTranscoder(encodingName, resultCode, blockSize, manager);
}

XMLTranscoder *XMLTransService::makeNewTranscoderFor(const char *encodingName, Codes &resultCode,
                                                     XMLSize_t blockSize, MemoryManager *manager) {
  if (manager == nullptr) {
    manager = XMLPlatformUtils::fgMemoryManager;
  }
  if (encodingName == nullptr || *encodingName == 0) {
    resultCode = UnsupportedEncoding;
    return nullptr;
  }
  // Names are ASCII; a byte outside it makes the name unknown rather than
  // something to decode.
  XMLSize_t length = XMLString::stringLen(encodingName);
  auto *wide = static_cast<XMLCh *>(manager->allocate((length + 1) * sizeof(XMLCh)));
  for (XMLSize_t i = 0; i <= length; ++i) {
    auto byte = static_cast<unsigned char>(encodingName[i]);
    wide[i] = byte < 0x80 ? static_cast<XMLCh>(byte) : u',';
  }
  XMLTranscoder *result = nullptr;
  try {
    result = makeNewTranscoderFor(wide, resultCode, blockSize, manager);
  } catch (...) {
    manager->deallocate(wide);
    throw;
  }
  manager->deallocate(wide);
  return result;
}

} // namespace tovra
