#include "tovra/util/PlatformUtils.hpp"

#include "tovra/util/OutOfMemoryException.hpp"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>

namespace tovra {

namespace {
MemoryManagerImpl &builtinManager() {
  static MemoryManagerImpl manager;
  return manager;
}
int gInitCount = 0;
} // namespace

MemoryManager *XMLPlatformUtils::fgMemoryManager = &builtinManager();
XMLTransService *XMLPlatformUtils::fgTransService = nullptr;

void *MemoryManagerImpl::allocate(XMLSize_t size) {
  void *p = ::operator new(size == 0 ? 1 : size, std::nothrow);
  if (p == nullptr)
    throw OutOfMemoryException();
  return p;
}

void MemoryManagerImpl::deallocate(void *p) { ::operator delete(p); }

void XMLPlatformUtils::Initialize(const char *, const char *, PanicHandler *,
                                  MemoryManager *memoryManager) {
  if (gInitCount++ > 0)
    return;
  fgMemoryManager = memoryManager != nullptr ? memoryManager : &builtinManager();
  try {
    detail::initParserBackend();
    fgTransService = detail::createTransService(fgMemoryManager);
  } catch (...) {
    gInitCount = 0;
    fgMemoryManager = &builtinManager();
    throw;
  }
}

void XMLPlatformUtils::Terminate() {
  if (gInitCount == 0 || --gInitCount > 0)
    return;
  detail::destroyTransService(fgTransService);
  fgTransService = nullptr;
  detail::terminateParserBackend();
  fgMemoryManager = &builtinManager();
}

bool XMLPlatformUtils::isInitialized() { return gInitCount > 0; }

namespace {

// UTF-16 <-> UTF-8 for paths, without the transcoding service so that paths
// work before Initialize. Invalid sequences become U+FFFD.
std::string toUtf8(const XMLCh *s) {
  std::string out;
  for (; *s != 0; ++s) {
    char32_t c = *s;
    if (c >= 0xD800 && c <= 0xDBFF && s[1] >= 0xDC00 && s[1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[1] - 0xDC00);
      ++s;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

XMLCh *fromUtf8(const std::string &s, MemoryManager *manager) {
  std::u16string out;
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    char32_t c = 0xFFFD;
    std::size_t n = 1;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      n = 2;
      c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      n = 3;
      c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      n = 4;
      c = b & 0x07;
    } else {
      n = 0;
    }
    if (n == 0 || i + n > s.size()) {
      c = 0xFFFD;
      n = 1;
    } else {
      for (std::size_t k = 1; k < n; ++k) {
        auto cb = static_cast<unsigned char>(s[i + k]);
        if ((cb & 0xC0) != 0x80) {
          c = 0xFFFD;
          n = k;
          break;
        }
        c = (c << 6) | (cb & 0x3F);
      }
    }
    i += n;
    if (c >= 0x10000 && c <= 0x10FFFF) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c > 0x10FFFF ? 0xFFFD : c);
    }
  }
  auto *result = static_cast<XMLCh *>(manager->allocate((out.size() + 1) * sizeof(XMLCh)));
  std::memcpy(result, out.data(), out.size() * sizeof(XMLCh));
  result[out.size()] = 0;
  return result;
}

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
  std::string path = srcPath != nullptr ? toUtf8(srcPath) : std::string();
  if (path.empty() || path[0] != '/')
    path = currentDirectory() + "/" + path;
  return fromUtf8(normalisePath(path), manager);
}

XMLCh *XMLPlatformUtils::getCurrentDirectory(MemoryManager *manager) {
  return fromUtf8(currentDirectory(), manager != nullptr ? manager : fgMemoryManager);
}

} // namespace tovra
