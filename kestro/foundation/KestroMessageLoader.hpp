// Building diagnostic texts from message codes.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/KestroMessages.hpp"

#include <cstddef>

namespace kestro {

/// Turns a message code and up to four substitution texts into a message string.
/// A process-wide loader is installed by initialize() during library start-up; the
/// static getMessage forms read the code's text through it into a local buffer and
/// replace each placeholder {0} to {3} by the matching text. A message is at most
/// s_bufferSize - 1 units long; longer results are cut at a character boundary.
class KestroMessageLoader {
public:
  using size_type = std::size_t;

  /// Size in UTF-16 units, terminator included, of the buffer a message is built in.
  static constexpr size_type s_bufferSize = 1024;

  virtual ~KestroMessageLoader();

  /// Installs the in-memory loader over the message catalogue, unless one is
  /// installed already, and remembers `manager` for terminate().
  static void initialize(MemoryManager &manager);
  /// Destroys the installed loader; getMessage then reads the catalogue directly.
  static void terminate();

  /// The bare text of `code`, without substitution.
  static KestroDOMString &getMessage(KestroDOMString &result, KestroMessages::Codes code);
  static KestroDOMString &getMessage(KestroDOMString &result, KestroMessages::Codes code,
                                     const KestroDOMString &text1);
  static KestroDOMString &getMessage(KestroDOMString &result, KestroMessages::Codes code,
                                     const KestroDOMString &text1, const KestroDOMString &text2);
  static KestroDOMString &getMessage(KestroDOMString &result, KestroMessages::Codes code,
                                     const KestroDOMString &text1, const KestroDOMString &text2,
                                     const KestroDOMString &text3);
  /// Texts in the local code page; null leaves the placeholder in place. Bytes that do
  /// not convert are replaced by '?', one per character.
  static KestroDOMString &getMessage(KestroDOMString &result, KestroMessages::Codes code,
                                     const char *text1, const char *text2 = nullptr,
                                     const char *text3 = nullptr, const char *text4 = nullptr);
  /// Terminated UTF-16 texts; null leaves the placeholder in place.
  static KestroDOMString &getMessage(KestroDOMString &result, KestroMessages::Codes code,
                                     const KestroDOMChar *text1,
                                     const KestroDOMChar *text2 = nullptr,
                                     const KestroDOMChar *text3 = nullptr,
                                     const KestroDOMChar *text4 = nullptr);

  /// The installed loader, or null outside initialize() ... terminate().
  static KestroMessageLoader *getLoader() noexcept { return s_msgLoader; }

protected:
  KestroMessageLoader() = default;
  KestroMessageLoader(const KestroMessageLoader &) = default;
  KestroMessageLoader &operator=(const KestroMessageLoader &) = default;

  /// Copies the text of `code` into `buffer`, terminated, in at most `size` units.
  /// False when nothing could be loaded.
  virtual bool loadMsg(KestroMessages::Codes code, KestroDOMChar *buffer, size_type size) = 0;

  /// What every loader over the catalogue does: the catalogue's text for codes up to
  /// its count, `fallback` above it, copied and terminated within `size` units
  /// without splitting a surrogate pair. False for a null or empty buffer.
  static bool loadFromCatalogue(KestroMessages::Codes code, const KestroDOMChar *fallback,
                                KestroDOMChar *buffer, size_type size);

private:
  static bool load(KestroMessages::Codes code, MemoryManager &manager, KestroDOMChar *buffer,
                   size_type size, const KestroDOMChar *text1, const KestroDOMChar *text2,
                   const KestroDOMChar *text3, const KestroDOMChar *text4);
  static bool load(KestroMessages::Codes code, MemoryManager &manager, KestroDOMChar *buffer,
                   size_type size, const char *text1, const char *text2, const char *text3,
                   const char *text4);
  static bool loadText(KestroMessages::Codes code, KestroDOMChar *buffer, size_type size);

  static KestroMessageLoader *s_msgLoader;
  static MemoryManager *s_msgLoaderManager;
};

} // namespace kestro
