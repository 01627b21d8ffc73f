// Writes a parsed source tree back out as UTF-8 XML and compares the time with xmllint
// re-serialising the same file, in the same run.
//
//   bench-XmlSerialize FILE [repetitions]
//
// Figures (best of the repetitions, wall time):
//   write        replaying the source tree into the UTF-8 XML serializer, to /dev/null
//   tree walk    the same replay into FormatterToNull: what the write costs outside the
//                serializer
//   parse+write  parsing FILE into a source tree, then the write above
//   xmllint      `xmllint --output /dev/null FILE` as a child process (parse + write,
//                plus its process start)
//   libxml2      the same work in this process: xmlReadFile, then xmlSaveFile to /dev/null
//
// A test file comes from bench/xsltmark/make-db in the shared benchmark data, e.g.
// `make-db 100000 > /tmp/db100000.xml`.
#include "kestro/dom/KestroDocument.hpp"
#include "kestro/dom/KestroSourceTreeInit.hpp"
#include "kestro/dom/KestroSourceTreeParserLiaison.hpp"
#include "kestro/serializer/FormatterToNull.hpp"
#include "kestro/serializer/FormatterTreeWalker.hpp"
#include "kestro/serializer/KestroFileOutputStream.hpp"
#include "kestro/serializer/KestroOutputStreamPrintWriter.hpp"
#include "kestro/serializer/KestroXMLSerializerFactory.hpp"
#include "kestro/serializer/XMLSupportInit.hpp"
#include "tovra/framework/LocalFileInputSource.hpp"
#include "tovra/util/PlatformUtils.hpp"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::u16string widen(const char *text) {
  // File names in this benchmark are ASCII paths.
  std::u16string out;
  for (const char *p = text; *p != 0; ++p) {
    out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
  }
  return out;
}

/// The document out as UTF-8 XML with a declaration, as an XSLT identity result would be.
double writeDocument(const kestro::KestroDocument &document) {
  kestro::MemoryManager &manager = kestro::KestroMemMgrs::getDefault();
  kestro::KestroFileOutputStream stream(kestro::KestroDOMString(u"/dev/null"), manager);
  kestro::KestroOutputStreamPrintWriter writer(stream);
  const auto start = Clock::now();
  std::unique_ptr<kestro::FormatterListener> serializer(kestro::KestroXMLSerializerFactory::create(
      manager, writer, kestro::KestroDOMString(u"1.0"), false, 0, kestro::KestroDOMString(u"UTF-8"),
      kestro::KestroDOMString(), kestro::KestroDOMString(), kestro::KestroDOMString(), true,
      kestro::KestroDOMString()));
  kestro::FormatterTreeWalker walker(*serializer, manager);
  walker.traverseSubtree(&document);
  return secondsSince(start);
}

/// The tree walk alone, into a listener that drops every event.
double walkDocument(const kestro::KestroDocument &document) {
  kestro::FormatterToNull listener;
  const auto start = Clock::now();
  kestro::FormatterTreeWalker walker(listener, kestro::KestroMemMgrs::getDefault());
  walker.traverseSubtree(&document);
  return secondsSince(start);
}

double runXmllint(const char *file) {
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execlp("xmllint", "xmllint", "--output", "/dev/null", file, static_cast<char *>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  const double seconds = secondsSince(start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "xmllint failed (status %d)\n", status);
    return -1;
  }
  return seconds;
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [repetitions]\n", argv[0]);
    return 2;
  }
  const char *file = argv[1];
  const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

  double bestWrite = 1e9;
  double bestWalk = 1e9;
  double bestParseWrite = 1e9;
  double bestLint = 1e9;
  double bestLibxmlParse = 1e9;
  double bestLibxmlWrite = 1e9;

  tovra::XMLPlatformUtils::Initialize();
  {
    kestro::KestroSourceTreeInit treeInit(kestro::KestroMemMgrs::getDefault());
    kestro::XMLSupportInit xmlInit(kestro::KestroMemMgrs::getDefault());
    const std::u16string path = widen(file);
    for (int i = 0; i < repetitions; ++i) {
      kestro::KestroSourceTreeParserLiaison liaison;
      tovra::LocalFileInputSource source(path.c_str());
      const auto start = Clock::now();
      kestro::KestroDocument *document =
          liaison.parseXMLStream(source, kestro::KestroDOMString(path.c_str()));
      const double parse = secondsSince(start);
      const double write = writeDocument(*document);
      bestWrite = std::min(bestWrite, write);
      bestWalk = std::min(bestWalk, walkDocument(*document));
      bestParseWrite = std::min(bestParseWrite, parse + write);
    }
  }
  tovra::XMLPlatformUtils::Terminate();

  for (int i = 0; i < repetitions; ++i) {
    const double lint = runXmllint(file);
    if (lint < 0) {
      return 1;
    }
    bestLint = std::min(bestLint, lint);

    auto start = Clock::now();
    xmlDocPtr doc = xmlReadFile(file, nullptr, XML_PARSE_NONET);
    bestLibxmlParse = std::min(bestLibxmlParse, secondsSince(start));
    start = Clock::now();
    xmlSaveFile("/dev/null", doc);
    bestLibxmlWrite = std::min(bestLibxmlWrite, secondsSince(start));
    xmlFreeDoc(doc);
  }

  std::printf("file: %s, best of %d\n", file, repetitions);
  std::printf("kestro write            %8.1f ms\n", bestWrite * 1e3);
  std::printf("  of which the tree walk%8.1f ms (into FormatterToNull)\n", bestWalk * 1e3);
  std::printf("kestro parse+write      %8.1f ms\n", bestParseWrite * 1e3);
  std::printf("xmllint --output        %8.1f ms\n", bestLint * 1e3);
  std::printf("libxml2 in-process write%8.1f ms (parse %.1f ms)\n", bestLibxmlWrite * 1e3,
              bestLibxmlParse * 1e3);
  return 0;
}
