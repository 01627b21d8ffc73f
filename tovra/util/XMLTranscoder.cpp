/*
 * Holds what every transcoder shares: the constructor copies the encoding name, null becoming the
 * empty text, and the destructor releases that copy through the same resolved manager.
 */
#include "tovra/util/XMLTranscoder.hpp"

#include "tovra/util/PlatformUtils.hpp"
#include "tovra/util/XMLString.hpp"

namespace tovra {

XMLTranscoder::XMLTranscoder(const XMLCh *encodingName, XMLSize_t blockSize, MemoryManager *manager)
    : m_blockSize(blockSize), m_encodingName(nullptr),
      m_memoryManager(manager != nullptr ? manager : XMLPlatformUtils::fgMemoryManager) {
  m_encodingName =
      XMLString::replicate(encodingName != nullptr ? encodingName : u"", m_memoryManager);
}

XMLTranscoder::~XMLTranscoder() { XMLString::release(&m_encodingName, m_memoryManager); }

} // namespace tovra
