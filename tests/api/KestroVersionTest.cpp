// The version the library reports is the one the build declares for the project.
#include "kestro/api/KestroVersion.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

TEST(KestroVersion, IsTheProjectVersion) {
  std::ifstream in(std::string(KESTRO_TEST_DATA) + "/../../CMakeLists.txt");
  ASSERT_TRUE(in) << "the top-level CMakeLists.txt is not where the tests expect it";
  std::stringstream text;
  text << in.rdbuf();
  const std::string contents = text.str();
  std::smatch match;
  ASSERT_TRUE(std::regex_search(contents, match,
                                std::regex(R"(project\(\s*Kestro\s+VERSION\s+([0-9.]+))")));
  EXPECT_EQ(std::string(kestro::KestroVersionString()), match[1].str());
}

} // namespace
