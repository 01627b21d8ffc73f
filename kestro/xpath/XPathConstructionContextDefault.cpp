/*
 * Serves stand-alone XPath compilation with pooled token texts, scratch strings and error
 * reporting. Token texts go to a pool that lives until the context is destroyed, while scratch
 * strings come from a separate cache, the only part reset() touches. Problems are first printed to
 * standard error, and those classified as errors then throw XPathParserException. A context made
 * by create() has to end in destroy(), because its storage belongs to a memory manager.
 */
#include "kestro/xpath/XPathConstructionContextDefault.hpp"

#include "kestro/serializer/KestroOutputStreamPrintWriter.hpp"
#include "kestro/serializer/KestroStdOutputStream.hpp"
#include "kestro/xpath/XPathParserException.hpp"

#include <iostream>
#include <new>

namespace kestro {

namespace {

// The three pool values are passed to the string pool in this order; the maximum goes to the
// scratch-string cache.
constexpr std::size_t s_poolBlockSize = 32;
constexpr std::size_t s_poolBucketCount = 101;
constexpr std::size_t s_poolBucketSize = 15;
constexpr KestroDOMStringCache::size_type s_cacheMaximum = 100;

// Problems go to standard error; a failure to write them must not hide the error
// itself, so the writing is best effort.
template <class Format> void printToStandardError(MemoryManager &manager, Format format) {
  // Building the stream and writer is inside the try as well, so a failure there is swallowed just
  // like a failed write.
  try {
    KestroStdOutputStream stream(std::cerr, manager);
    KestroOutputStreamPrintWriter writer(stream);
    format(writer);
    writer.flush();
  } catch (...) {
  }
}

} // namespace

XPathConstructionContextDefault::XPathConstructionContextDefault(MemoryManager &manager)
    : XPathConstructionContext(manager),
      m_stringPool(manager, s_poolBlockSize, s_poolBucketCount, s_poolBucketSize),
      m_stringCache(manager, s_cacheMaximum) {}

XPathConstructionContextDefault::~XPathConstructionContextDefault() = default;

// Raw storage and placement new are used so that the object comes from the given manager; a plain
// delete would not return it there.
XPathConstructionContextDefault *XPathConstructionContextDefault::create(MemoryManager &manager) {
  void *storage = manager.allocate(sizeof(XPathConstructionContextDefault));
  try {
    return new (storage) XPathConstructionContextDefault(manager);
  } catch (...) {
    // If the constructor throws there is no object to destroy, only storage to give back.
    manager.deallocate(storage);
    throw;
  }
}

void XPathConstructionContextDefault::destroy(XPathConstructionContextDefault *context) noexcept {
  if (context == nullptr) {
    return;
  }
  // Fetched before the destructor runs, because the reference is a member of the object about to
  // end.
  MemoryManager &manager = context->getMemoryManager();
  context->~XPathConstructionContextDefault();
  manager.deallocate(context);
}

void XPathConstructionContextDefault::reset() { m_stringCache.reset(); }

const KestroDOMString &
XPathConstructionContextDefault::getPooledString(const KestroDOMString &text) {
  return m_stringPool.get(text);
}

const KestroDOMString &
XPathConstructionContextDefault::getPooledString(const KestroDOMChar *text,
                                                 KestroDOMString::size_type length) {
  return m_stringPool.get(text, length);
}

KestroDOMString &XPathConstructionContextDefault::getCachedString() { return m_stringCache.get(); }

bool XPathConstructionContextDefault::releaseCachedString(KestroDOMString &text) {
  return m_stringCache.release(text);
}

// Printing comes first because the throw leaves the function. printToStandardError lets no
// exception out, so an error reaches its throw even when nothing could be written; other
// classifications return to the caller.
void XPathConstructionContextDefault::problem(eSource source, eClassification classification,
                                              const KestroDOMString &message,
                                              const KestroNode *sourceNode) {
  printToStandardError(getMemoryManager(), [&](ProblemListenerWriter &writer) {
    defaultFormat(writer, source, classification, message, sourceNode);
  });
  if (classification == eERROR) {
    throw XPathParserException(message, getMemoryManager());
  }
}

// As above, with the locator added to both the printed text and the exception.
void XPathConstructionContextDefault::problem(eSource source, eClassification classification,
                                              const KestroDOMString &message,
                                              const Locator *locator,
                                              const KestroNode *sourceNode) {
  printToStandardError(getMemoryManager(), [&](ProblemListenerWriter &writer) {
    defaultFormat(writer, source, classification, message, locator, sourceNode);
  });
  if (classification == eERROR) {
    throw XPathParserException(message, getMemoryManager(), locator);
  }
}

} // namespace kestro
