/*
 * Implements the storage shared by the layer's non-SAX exceptions. Each object owns its message,
 * allocated from and freed through the manager it holds, so that manager must outlive the
 * exception. The source file name is kept as a bare pointer and must stay valid as long, as a
 * string literal does.
 */
#include "tovra/util/XMLException.hpp"

#include "tovra/internal/XmlText.hpp"

namespace tovra {

XMLException::XMLException(const char *const srcFile, const unsigned int srcLine,
                           const XMLExcepts code, const XMLCh *const message,
                           MemoryManager *const manager)
    : fCode(code), fSrcFile(srcFile), fSrcLine(srcLine), fMsg(nullptr),
      fMemoryManager(detail::managerOrDefault(manager)) {
  static const XMLCh empty[] = {0};
  // A null message is stored as empty text.
  fMsg = detail::xstrdup(message != nullptr ? message : empty, fMemoryManager);
}

XMLException::XMLException(const char *const srcFile, const unsigned int srcLine,
                           const XMLExcepts code, const char *const message,
                           MemoryManager *const manager)
    : fCode(code), fSrcFile(srcFile), fSrcLine(srcLine), fMsg(nullptr),
      fMemoryManager(detail::managerOrDefault(manager)) {
  fMsg = detail::xstrdupUtf8(message != nullptr ? message : "", fMemoryManager);
}

XMLException::XMLException(const XMLException &other)
    : XMemory(other), fCode(other.fCode), fSrcFile(other.fSrcFile), fSrcLine(other.fSrcLine),
      fMsg(nullptr), fMemoryManager(other.fMemoryManager) {
  // The copy allocates from the source's manager, not the default one.
  fMsg = detail::xstrdup(other.fMsg, fMemoryManager);
}

XMLException &XMLException::operator=(const XMLException &other) {
  if (this != &other) {
    // Duplicates before freeing, so a failed allocation leaves this object unchanged. The target
    // keeps its own manager, which also made the old text.
    XMLCh *n = detail::xstrdup(other.fMsg, fMemoryManager);
    detail::xstrfree(fMsg, fMemoryManager);
    fMsg = n;
    fCode = other.fCode;
    fSrcFile = other.fSrcFile;
    fSrcLine = other.fSrcLine;
  }
  return *this;
}

XMLException::~XMLException() { detail::xstrfree(fMsg, fMemoryManager); }

// The name follows the dynamic type, so catching a subclass by value as XMLException loses it;
// catch by reference.
const XMLCh *XMLException::getType() const { return u"XMLException"; }
const XMLCh *MalformedURLException::getType() const { return u"MalformedURLException"; }
const XMLCh *NetAccessorException::getType() const { return u"NetAccessorException"; }
const XMLCh *IOException::getType() const { return u"IOException"; }
const XMLCh *RuntimeException::getType() const { return u"RuntimeException"; }

} // namespace tovra
