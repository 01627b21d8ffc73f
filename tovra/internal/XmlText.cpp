#include "tovra/internal/XmlText.hpp"

#include "tovra/util/PlatformUtils.hpp"

#include <cstdint>
#include <cstring>

namespace tovra::detail {

MemoryManager *managerOrDefault(MemoryManager *manager) {
  return manager != nullptr ? manager : XMLPlatformUtils::fgMemoryManager;
}

XMLSize_t xstrlen(const XMLCh *s) {
  if (s == nullptr) {
    return 0;
  }
  const XMLCh *p = s;
  while (*p != 0) {
    ++p;
  }
  return static_cast<XMLSize_t>(p - s);
}

bool xstrequals(const XMLCh *a, const XMLCh *b) {
  if (a == nullptr || b == nullptr) {
    return xstrlen(a) == 0 && xstrlen(b) == 0;
  }
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

XMLCh *xstrdup(const XMLCh *s, MemoryManager *manager) {
  if (s == nullptr) {
    return nullptr;
  }
  manager = managerOrDefault(manager);
  const XMLSize_t n = xstrlen(s);
  auto *out = static_cast<XMLCh *>(manager->allocate((n + 1) * sizeof(XMLCh)));
  std::memcpy(out, s, (n + 1) * sizeof(XMLCh));
  return out;
}

XMLCh *xstrdupUtf8(const std::string &s, MemoryManager *manager) {
  std::u16string w;
  appendUtf8(w, s.data(), s.size());
  return xstrdup(w.c_str(), manager);
}

XMLCh *xstrdupUtf8(const char *s, MemoryManager *manager) {
  if (s == nullptr) {
    return nullptr;
  }
  return xstrdupUtf8(std::string(s), manager);
}

void xstrfree(XMLCh *s, MemoryManager *manager) {
  if (s != nullptr) {
    managerOrDefault(manager)->deallocate(s);
  }
}

XMLSize_t convertUtf8(const unsigned char *s, XMLSize_t length, XMLCh *out) {
  XMLCh *d = out;
  XMLSize_t i = 0;
  while (i < length) {
    const XMLSize_t ascii = widenAscii(s + i, length - i, d);
    d += ascii;
    i += ascii;
    if (i == length) {
      break;
    }
    const unsigned char b = s[i];
    if (b < 0x80) {
      *d++ = b;
      ++i;
      continue;
    }
    char32_t c;
    XMLSize_t n;
    if ((b & 0xE0) == 0xC0) {
      c = b & 0x1F;
      n = 2;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F;
      n = 3;
    } else if ((b & 0xF8) == 0xF0) {
      c = b & 0x07;
      n = 4;
    } else {
      *d++ = 0xFFFD;
      ++i;
      continue;
    }
    bool ok = i + n <= length;
    for (XMLSize_t k = 1; ok && k < n; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) {
        ok = false;
      } else {
        c = (c << 6) | (s[i + k] & 0x3F);
      }
    }
    if (!ok || c > 0x10FFFF) {
      *d++ = 0xFFFD;
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      c -= 0x10000;
      *d++ = static_cast<XMLCh>(0xD800 + (c >> 10));
      *d++ = static_cast<XMLCh>(0xDC00 + (c & 0x3FF));
    } else {
      *d++ = static_cast<XMLCh>(c);
    }
    i += n;
  }
  return static_cast<XMLSize_t>(d - out);
}

void appendUtf8(std::u16string &out, const unsigned char *s, XMLSize_t length) {
  const XMLSize_t old = out.size();
  out.resize(old + length);
  out.resize(old + convertUtf8(s, length, &out[old]));
}

std::u16string fromUtf8(const char *s) {
  std::u16string out;
  if (s != nullptr) {
    appendUtf8(out, s, std::strlen(s));
  }
  return out;
}

std::string toUtf8(const XMLCh *s, XMLSize_t length) {
  std::string out;
  out.reserve(length);
  for (XMLSize_t i = 0; i < length; ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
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

std::string toUtf8(const XMLCh *s) { return s == nullptr ? std::string() : toUtf8(s, xstrlen(s)); }

} // namespace tovra::detail
