// Which system ids the parsers take for URLs and which for local paths, and that a
// network-path reference ("//host/x") is never opened as the local "/host/x".
#include "SaxTestSupport.hpp"

#include "tovra/parsers/SAX2XMLReaderImpl.hpp"
#include "tovra/parsers/SAXParser.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

using namespace tovra;
using saxtest::EventLog;

namespace {

// "//" followed by a file that exists, so that opening it as a local path would work.
struct NetworkPathFile {
  std::string path;
  std::string reference;
  explicit NetworkPathFile(const char *name, const std::string &content) {
    path = (std::filesystem::temp_directory_path() / name).string();
    std::ofstream(path) << content;
    reference = "/" + path; // path is absolute: two slashes
  }
  ~NetworkPathFile() { std::remove(path.c_str()); }
};

// The message of the fatal error a parse of the system id ends with.
using Parse = std::function<void(const XMLCh *)>;

std::string failure(const Parse &parse, const std::string &systemId) {
  const std::u16string id = saxtest::u16(systemId);
  try {
    parse(id.c_str());
  } catch (const SAXParseException &e) {
    return saxtest::utf8(e.getMessage());
  }
  return "(parsed)";
}

struct Reader {
  const char *name;
  Parse parse;
};

void PrintTo(const Reader &reader, std::ostream *out) { *out << reader.name; }

std::vector<Reader> readers() {
  return {{"SAX2XMLReaderImpl",
           [](const XMLCh *id) {
             SAX2XMLReaderImpl reader;
             reader.parse(id);
           }},
          {"SAXParser", [](const XMLCh *id) {
             SAXParser parser;
             parser.parse(id);
           }}};
}

class SystemIdOfTheDocument : public ::testing::TestWithParam<Reader> {};

TEST_P(SystemIdOfTheDocument, SchemesAreUrlsForEveryReader) {
  // RFC 3986 schemes, one letter included; neither is opened.
  for (const char *id : {"a+b:x", "a1:x", "c:/no/such/dir/x.xml"}) {
    const std::string m = failure(GetParam().parse, id);
    EXPECT_NE(std::string::npos, m.find("scheme is not supported")) << id << ": " << m;
  }
  // Not a scheme: a relative path, looked for in the current directory.
  const std::string m = failure(GetParam().parse, "1a:no-such-file.xml");
  EXPECT_NE(std::string::npos, m.find("/1a:no-such-file.xml")) << m;
  EXPECT_EQ(std::string::npos, m.find("scheme")) << m;
}

TEST_P(SystemIdOfTheDocument, NetworkPathIsNotOpenedLocally) {
  const NetworkPathFile file("tovra-netpath-doc.xml", "<r/>");
  const std::string m = failure(GetParam().parse, file.reference);
  EXPECT_NE(std::string::npos, m.find("another host")) << m;
}

INSTANTIATE_TEST_SUITE_P(Readers, SystemIdOfTheDocument, ::testing::ValuesIn(readers()),
                         [](const ::testing::TestParamInfo<Reader> &info) {
                           return std::string(info.param.name);
                         });

TEST(SystemIdOfAnEntity, NetworkPathIsNotOpenedLocally) {
  const NetworkPathFile file("tovra-netpath.ent", "secret");
  for (const char *base : {"mem.xml", "file:///d/mem.xml", "/d/mem.xml"}) {
    const std::string xml =
        "<!DOCTYPE a [<!ENTITY e SYSTEM '" + file.reference + "'>]><a>&e;</a>";
    SAX2XMLReaderImpl reader;
    EventLog log;
    reader.setContentHandler(&log);
    reader.setErrorHandler(&log);
    auto src = saxtest::memSource(xml, base);
    EXPECT_THROW(reader.parse(src), SAXParseException) << base;
    EXPECT_EQ(std::string::npos, log.log.find("secret")) << base;
    ASSERT_FALSE(log.fatals.empty()) << base;
    EXPECT_NE(std::string::npos, log.fatals[0].find("another host")) << log.fatals[0];
  }
}

} // namespace
