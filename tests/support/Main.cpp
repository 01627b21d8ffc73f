// Test entry point: the parser layer is started once for the whole program,
// as a host would do.
#include "tovra/util/PlatformUtils.hpp"

#include <gtest/gtest.h>

int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  tovra::XMLPlatformUtils::Initialize();
  int rc = RUN_ALL_TESTS();
  tovra::XMLPlatformUtils::Terminate();
  return rc;
}
