// Process-wide start and stop of the parser layer, and its shared services.
#pragma once

#include "tovra/util/MemoryManager.hpp"

namespace tovra {

class XMLTransService;
class PanicHandler;

/// Process-wide state of the parser layer. Initialize/Terminate are reference
/// counted: every Initialize must be matched by one Terminate, and only the last
/// Terminate releases the shared services.
class XMLPlatformUtils {
public:
  /// The allocator used when a caller passes no manager. Valid between
  /// Initialize and the last Terminate (a built-in manager is installed even
  /// before Initialize so that static construction can allocate).
  static MemoryManager *fgMemoryManager;
  /// Transcoders by encoding name. Null outside Initialize/Terminate.
  static XMLTransService *fgTransService;

  /// Starts the layer. `locale` and `nlsHome` are accepted for compatibility
  /// and ignored; messages are built in. A non-null `memoryManager` replaces the
  /// default manager for the lifetime of the layer (first call only).
  static void Initialize(const char *locale = nullptr, const char *nlsHome = nullptr,
                         PanicHandler *panicHandler = nullptr,
                         MemoryManager *memoryManager = nullptr);
  static void Terminate();
  static bool isInitialized();

  /// The absolute, normalised form of a local path (dot segments removed,
  /// relative paths taken against the current directory). The result is a
  /// terminated array from `manager`, to be freed by the caller through it.
  static XMLCh *getFullPath(const XMLCh *srcPath, MemoryManager *manager = fgMemoryManager);

  /// The current working directory as UTF-16, from `manager`.
  static XMLCh *getCurrentDirectory(MemoryManager *manager = fgMemoryManager);

  XMLPlatformUtils() = delete;
};

/// The built-in manager: global operator new/delete; failure throws OutOfMemoryException.
class MemoryManagerImpl : public MemoryManager {
public:
  MemoryManager *getExceptionMemoryManager() override { return this; }
  void *allocate(XMLSize_t size) override;
  void deallocate(void *p) override;
};

namespace detail {
// Hooks implemented by the parsing and transcoding back ends; called once by
// the first Initialize and the last Terminate.
void initParserBackend();
void terminateParserBackend();
XMLTransService *createTransService(MemoryManager *manager);
void destroyTransService(XMLTransService *service);
} // namespace detail

} // namespace tovra
