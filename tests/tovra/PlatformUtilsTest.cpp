/*
 * Checks path normalisation, the counted start and stop of the platform layer, and object
 * placement through a memory manager. The path tests go through one helper that copies the
 * returned string and gives the buffer back to the global manager, so they need the layer
 * initialised beforehand.
 */
#include "tests/support/CountingMemoryManager.hpp"
#include "tovra/util/PlatformUtils.hpp"
#include "tovra/util/XMemory.hpp"

#include <gtest/gtest.h>

#include <string>

using tovra::XMLCh;
using tovra::XMLPlatformUtils;

namespace {

std::u16string fullPath(const std::u16string &in) {
  XMLCh *p = XMLPlatformUtils::getFullPath(in.c_str());
  std::u16string out(p);
  XMLPlatformUtils::fgMemoryManager->deallocate(p);
  return out;
}

TEST(PlatformUtils, FullPathRemovesDotSegments) {
  struct Case {
    std::u16string in, out;
  } cases[] = {
      {u"/a/b/../c", u"/a/c"},   {u"/a/./b", u"/a/b"},       {u"/../x", u"/x"},
      {u"//a//b/", u"/a/b"},     {u"/a/b/..", u"/a"},        {u"/", u"/"},
      {u"/\u00e9t\u00e9/x", u"/\u00e9t\u00e9/x"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(fullPath(c.in), c.out);
}

TEST(PlatformUtils, RelativePathIsTakenAgainstCurrentDirectory) {
  XMLCh *cwd = XMLPlatformUtils::getCurrentDirectory();
  std::u16string expected(cwd);
  XMLPlatformUtils::fgMemoryManager->deallocate(cwd);
  // In the root directory, plain joining would give "//file.xml".
  EXPECT_EQ(fullPath(u"sub/../file.xml"), expected == u"/" ? u"/file.xml" : expected + u"/file.xml");
}

TEST(PlatformUtils, InitializeIsReferenceCounted) {
  ASSERT_TRUE(XMLPlatformUtils::isInitialized());
  XMLPlatformUtils::Initialize();
  XMLPlatformUtils::Terminate();
  EXPECT_TRUE(XMLPlatformUtils::isInitialized());
  EXPECT_NE(XMLPlatformUtils::fgTransService, nullptr);
}

struct Counted : tovra::XMemory {
  int value = 7;
};

using CountingManager = kestro::test::CountingMemoryManager;

TEST(XMemory, PlacementThroughManagerIsFreedThroughIt) {
  CountingManager manager;
  Counted *c = new (&manager) Counted();
  EXPECT_EQ(c->value, 7);
  EXPECT_EQ(manager.allocations(), 1);
  // A plain delete names no manager, yet the release must reach the one used for placement.
  delete c;
  EXPECT_EQ(manager.deallocations(), 1);
}

} // namespace
