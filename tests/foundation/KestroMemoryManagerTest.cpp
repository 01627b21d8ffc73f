/*
 * Checks how memory is handed out, refused and returned. The default manager must supply writable
 * memory and report a failed request as tovra::OutOfMemoryException. The dummy manager refuses
 * requests with that same exception but accepts a deallocate without complaint. Both name
 * themselves as the manager for exceptions, and the KestroMemMgrs accessors are compared by
 * address because identity matters here, not equal behaviour.
 */
#include "kestro/foundation/KestroDummyMemoryManager.hpp"
#include "kestro/foundation/KestroMemMgrs.hpp"
#include "kestro/foundation/KestroMemoryManagerDefault.hpp"

#include "tovra/util/OutOfMemoryException.hpp"
#include "tovra/util/PlatformUtils.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace kestro {
namespace {

TEST(KestroMemoryManagerDefault, AllocatesAndFrees) {
  KestroMemoryManagerDefault manager;
  void *p = manager.allocate(64);
  ASSERT_NE(p, nullptr);
  std::memset(p, 0xAB, 64);
  manager.deallocate(p);
  EXPECT_EQ(manager.getExceptionMemoryManager(), &manager);
}

TEST(KestroMemoryManagerDefault, FailureIsOutOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer ends the program on an impossible operator new instead
  // of throwing, so the translation can only be seen without it.
  GTEST_SKIP() << "not observable under AddressSanitizer";
#endif
  KestroMemoryManagerDefault manager;
  // No request this large can be met. Stopping 64 short of the maximum leaves room for a small
  // addition to the size without wrapping round to a small request that would succeed.
  EXPECT_THROW(manager.allocate(std::numeric_limits<tovra::XMLSize_t>::max() - 64),
               tovra::OutOfMemoryException);
}

TEST(KestroDummyMemoryManager, RefusesToAllocateButFreesQuietly) {
  KestroDummyMemoryManager manager;
  EXPECT_THROW(manager.allocate(1), tovra::OutOfMemoryException);
  EXPECT_NO_THROW(manager.deallocate(nullptr));
  // A stack address must never reach a real heap release, so this passes only if the dummy manager
  // leaves the pointer alone.
  int onTheStack = 0;
  EXPECT_NO_THROW(manager.deallocate(&onTheStack)); // reached from destructors: never throws
  EXPECT_EQ(manager.getExceptionMemoryManager(), &manager);
}

TEST(KestroMemMgrs, AnswersTheProcessWideManagers) {
  EXPECT_EQ(&KestroMemMgrs::getDefault(), tovra::XMLPlatformUtils::fgMemoryManager);
  EXPECT_EQ(&KestroMemMgrs::getDefaultTovraMemMgr(), tovra::XMLPlatformUtils::fgMemoryManager);
  MemoryManager &dummy = KestroMemMgrs::getDummyMemMgr();
  EXPECT_EQ(&dummy, &KestroMemMgrs::getDummyMemMgr());
  EXPECT_NE(dynamic_cast<KestroDummyMemoryManager *>(&dummy), nullptr);
  EXPECT_THROW(dummy.allocate(8), tovra::OutOfMemoryException);
}

} // namespace
} // namespace kestro
