#include "kestro/foundation/KestroMessageLoader.hpp"

#include "kestro/catalogue/KestroMsgContainer.hpp"
#include "kestro/foundation/KestroInMemoryMessageLoader.hpp"
#include "kestro/foundation/KestroUTF16.hpp"
#include "kestro/foundation/KestroUTF8.hpp"
#include "tovra/util/XMLString.hpp"

#include <cstring>
#include <new>

namespace kestro {

KestroMessageLoader *KestroMessageLoader::s_msgLoader = nullptr;
MemoryManager *KestroMessageLoader::s_msgLoaderManager = nullptr;

namespace {

const KestroDOMChar s_notFoundText[] = u"The message was not found in the message library.";

/// Writes units into a bounded buffer, keeping one unit for the terminator. Once a
/// unit does not fit, everything after it is dropped too, so the text is cut in one
/// place, and a high surrogate left without its partner at the cut is removed.
class BoundedWriter {
public:
  BoundedWriter(KestroDOMChar *buffer, std::size_t size) : m_buffer(buffer), m_limit(size - 1) {}

  void put(KestroDOMChar unit) {
    if (m_full) {
      return;
    }
    if (m_length == m_limit) {
      m_full = true;
      if (m_length > 0 && KestroUTF16::isHighSurrogate(m_buffer[m_length - 1]) &&
          KestroUTF16::isLowSurrogate(unit)) {
        --m_length;
      }
      return;
    }
    m_buffer[m_length++] = unit;
  }

  void put(const KestroDOMChar *units) {
    for (; *units != 0 && !m_full; ++units) {
      put(*units);
    }
  }

  void finish() { m_buffer[m_length] = 0; }

private:
  KestroDOMChar *m_buffer;
  std::size_t m_limit;
  std::size_t m_length = 0;
  bool m_full = false;
};

/// Decodes UTF-8 (the local code page) replacing every ill-formed sequence by one
/// '?': a diagnostic must still be built when an argument came from bad input.
void decodeSubstituting(const char *bytes, KestroDOMString &result) {
  const auto *p = reinterpret_cast<const unsigned char *>(bytes);
  std::size_t available = std::strlen(bytes);
  while (available != 0) {
    const KestroUTF8::Decoded decoded = KestroUTF8::decode(p, available);
    if (decoded.status != KestroUTF8::eDecode::OK) {
      result.push_back(u'?');
    } else if (decoded.codePoint >= 0x10000) {
      result.push_back(KestroUTF16::highSurrogate(decoded.codePoint));
      result.push_back(KestroUTF16::lowSurrogate(decoded.codePoint));
    } else {
      result.push_back(static_cast<KestroDOMChar>(decoded.codePoint));
    }
    p += decoded.length;
    available -= decoded.length;
  }
}

/// A narrow argument as UTF-16, converted the way every string of the library is,
/// falling back to substitution so that the message is still built.
void widen(const char *bytes, KestroDOMString &result) {
  try {
    result.assign(bytes);
  } catch (const KestroDOMString::TranscodingError &) {
    result.clear();
    decodeSubstituting(bytes, result);
  }
}

} // namespace

KestroMessageLoader::~KestroMessageLoader() = default;

void KestroMessageLoader::initialize(MemoryManager &manager) {
  if (s_msgLoader != nullptr) {
    return;
  }
  void *storage = manager.allocate(sizeof(KestroInMemoryMessageLoader));
  try {
    s_msgLoader = new (storage) KestroInMemoryMessageLoader(manager);
  } catch (...) {
    manager.deallocate(storage);
    throw;
  }
  s_msgLoaderManager = &manager;
}

void KestroMessageLoader::terminate() {
  if (s_msgLoader == nullptr) {
    return;
  }
  KestroMessageLoader *loader = s_msgLoader;
  MemoryManager *manager = s_msgLoaderManager;
  s_msgLoader = nullptr;
  s_msgLoaderManager = nullptr;
  loader->~KestroMessageLoader();
  manager->deallocate(loader);
}

bool KestroMessageLoader::loadFromCatalogue(KestroMessages::Codes code,
                                            const KestroDOMChar *fallback, KestroDOMChar *buffer,
                                            size_type size) {
  if (buffer == nullptr || size == 0) {
    return false;
  }
  // Negative codes are as unknown as codes past the end.
  const unsigned long index = code < 0 ? ~0UL : static_cast<unsigned long>(code);
  const KestroDOMChar *text = index > KestroMsgContainer::getMessageCount()
                                  ? fallback
                                  : KestroMsgContainer::getMessage(index);
  BoundedWriter out(buffer, size);
  out.put(text);
  out.finish();
  return true;
}

bool KestroMessageLoader::loadText(KestroMessages::Codes code, KestroDOMChar *buffer,
                                   size_type size) {
  // Before start-up or after shut-down there is no loader; a failure reported then
  // must still say what went wrong, so read the catalogue as the loader would.
  if (s_msgLoader == nullptr) {
    return loadFromCatalogue(code, s_notFoundText, buffer, size);
  }
  return s_msgLoader->loadMsg(code, buffer, size);
}

bool KestroMessageLoader::load(KestroMessages::Codes code, MemoryManager &manager,
                               KestroDOMChar *buffer, size_type size, const KestroDOMChar *text1,
                               const KestroDOMChar *text2, const KestroDOMChar *text3,
                               const KestroDOMChar *text4) {
  if (!loadText(code, buffer, size)) {
    return false;
  }
  // A result cut to the buffer is still a usable message, so the cut is not a failure.
  tovra::XMLString::replaceTokens(buffer, size, text1, text2, text3, text4, &manager);
  return true;
}

bool KestroMessageLoader::load(KestroMessages::Codes code, MemoryManager &manager,
                               KestroDOMChar *buffer, size_type size, const char *text1,
                               const char *text2, const char *text3, const char *text4) {
  const char *const narrow[4] = {text1, text2, text3, text4};
  KestroDOMString wide[4] = {KestroDOMString(manager), KestroDOMString(manager),
                             KestroDOMString(manager), KestroDOMString(manager)};
  const KestroDOMChar *texts[4] = {nullptr, nullptr, nullptr, nullptr};
  for (int i = 0; i < 4; ++i) {
    if (narrow[i] == nullptr) {
      continue;
    }
    widen(narrow[i], wide[i]);
    texts[i] = wide[i].c_str();
  }
  return load(code, manager, buffer, size, texts[0], texts[1], texts[2], texts[3]);
}

KestroDOMString &KestroMessageLoader::getMessage(KestroDOMString &result,
                                                 KestroMessages::Codes code) {
  KestroDOMChar buffer[s_bufferSize];
  if (loadText(code, buffer, s_bufferSize)) {
    result.assign(buffer);
  } else {
    result.clear();
  }
  return result;
}

KestroDOMString &KestroMessageLoader::getMessage(KestroDOMString &result,
                                                 KestroMessages::Codes code,
                                                 const KestroDOMString &text1) {
  return getMessage(result, code, text1.c_str(), nullptr, nullptr, nullptr);
}

KestroDOMString &KestroMessageLoader::getMessage(KestroDOMString &result,
                                                 KestroMessages::Codes code,
                                                 const KestroDOMString &text1,
                                                 const KestroDOMString &text2) {
  return getMessage(result, code, text1.c_str(), text2.c_str(), nullptr, nullptr);
}

KestroDOMString &KestroMessageLoader::getMessage(KestroDOMString &result,
                                                 KestroMessages::Codes code,
                                                 const KestroDOMString &text1,
                                                 const KestroDOMString &text2,
                                                 const KestroDOMString &text3) {
  return getMessage(result, code, text1.c_str(), text2.c_str(), text3.c_str(), nullptr);
}

KestroDOMString &KestroMessageLoader::getMessage(KestroDOMString &result,
                                                 KestroMessages::Codes code, const char *text1,
                                                 const char *text2, const char *text3,
                                                 const char *text4) {
  KestroDOMChar buffer[s_bufferSize];
  if (load(code, result.getMemoryManager(), buffer, s_bufferSize, text1, text2, text3, text4)) {
    result.assign(buffer);
  } else {
    result.clear();
  }
  return result;
}

KestroDOMString &
KestroMessageLoader::getMessage(KestroDOMString &result, KestroMessages::Codes code,
                                const KestroDOMChar *text1, const KestroDOMChar *text2,
                                const KestroDOMChar *text3, const KestroDOMChar *text4) {
  KestroDOMChar buffer[s_bufferSize];
  if (load(code, result.getMemoryManager(), buffer, s_bufferSize, text1, text2, text3, text4)) {
    result.assign(buffer);
  } else {
    result.clear();
  }
  return result;
}

} // namespace kestro
