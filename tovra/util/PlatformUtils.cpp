/*
 * Starts and stops the parser layer by a use count, supplies the built-in allocator and turns
 * local paths into absolute ones. The first Initialize picks the shared manager and then creates
 * the transcoding service with it; the last Terminate undoes this in reverse order. The path
 * functions need neither step, since they rely only on the default manager and direct UTF-8
 * conversion.
 */
#include "tovra/util/PlatformUtils.hpp"

#include "tovra/internal/XmlText.hpp"
#include "tovra/util/OutOfMemoryException.hpp"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>

namespace tovra {

namespace {
// Made before any file's dynamic initialisers run (it needs none of its own), so that the
// default manager below is already set for the static strings other files make while the
// program starts.
MemoryManagerImpl gBuiltinManager;
MemoryManagerImpl &builtinManager() { return gBuiltinManager; }
int gInitCount = 0;
} // namespace

MemoryManager *XMLPlatformUtils::fgMemoryManager = &gBuiltinManager;
XMLTransService *XMLPlatformUtils::fgTransService = nullptr;

void *MemoryManagerImpl::allocate(XMLSize_t size) {
  // The nothrow form reports failure as null, which becomes the layer's own exception instead of
  // std::bad_alloc.
  void *p = ::operator new(size == 0 ? 1 : size, std::nothrow);
  if (p == nullptr)
    throw OutOfMemoryException();
  return p;
}

void MemoryManagerImpl::deallocate(void *p) { ::operator delete(p); }

void XMLPlatformUtils::Initialize(const char *, const char *, PanicHandler *,
                                  MemoryManager *memoryManager) {
  // Only the call that finds 0 starts anything; a second call raises the count to 2 and its
  // manager argument is ignored.
  if (gInitCount++ > 0)
    return;
  fgMemoryManager = memoryManager != nullptr ? memoryManager : &builtinManager();
  try {
    detail::initParserBackend();
    fgTransService = detail::createTransService(fgMemoryManager);
  } catch (...) {
    // Without this reset the next Initialize would find a nonzero count and return without
    // starting anything.
    gInitCount = 0;
    fgMemoryManager = &builtinManager();
    throw;
  }
}

void XMLPlatformUtils::Terminate() {
  // A surplus call at 0 returns before the decrement, so the count never goes negative.
  if (gInitCount == 0 || --gInitCount > 0)
    return;
  // The service was created with the current manager, so it goes before fgMemoryManager is
  // switched back.
  detail::destroyTransService(fgTransService);
  fgTransService = nullptr;
  detail::terminateParserBackend();
  fgMemoryManager = &builtinManager();
}

bool XMLPlatformUtils::isInitialized() { return gInitCount > 0; }

namespace {

// Removes "." and ".." segments from an absolute path.
std::string normalisePath(const std::string &path) {
  std::string out;
  std::size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && path[i] == '/')
      ++i;
    std::size_t j = path.find('/', i);
    if (j == std::string::npos)
      j = path.size();
    std::string segment = path.substr(i, j - i);
    i = j;
    if (segment.empty() || segment == ".")
      continue;
    if (segment == "..") {
      // Drops the last kept segment by text alone, without consulting symbolic links:
      // "/a/./b/../c" goes "/a", "/a/b", "/a", "/a/c". At the root nothing is left to drop, so
      // "/.." ends as "/".
      std::size_t slash = out.rfind('/');
      out.erase(slash == std::string::npos ? 0 : slash);
      continue;
    }
    out += '/';
    out += segment;
  }
  return out.empty() ? "/" : out;
}

std::string currentDirectory() {
  std::string buffer(256, '\0');
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    // ERANGE means the buffer is too small, so 256 grows to 512 and so on; other failures fall
    // back to the root.
    if (errno != ERANGE)
      return "/";
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(std::strlen(buffer.c_str()));
  return buffer;
}

} // namespace

XMLCh *XMLPlatformUtils::getFullPath(const XMLCh *srcPath, MemoryManager *manager) {
  if (manager == nullptr)
    manager = fgMemoryManager;
  // Paths convert without the transcoding service, so that they work before Initialize.
  std::string path = srcPath != nullptr ? detail::toUtf8(srcPath) : std::string();
  // A null or empty path yields the current directory. If that is "/", the doubled slash is
  // collapsed by normalisePath.
  if (path.empty() || path[0] != '/')
    path = currentDirectory() + "/" + path;
  return detail::xstrdupUtf8(normalisePath(path), manager);
}

XMLCh *XMLPlatformUtils::getCurrentDirectory(MemoryManager *manager) {
  return detail::xstrdupUtf8(currentDirectory(), manager != nullptr ? manager : fgMemoryManager);
}

} // namespace tovra
