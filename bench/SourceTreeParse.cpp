// Parses one file into the source tree and reports time, peak memory and bytes per node,
// next to libxml2 building its own tree from the same file. Each parse runs in a child
// process so that every peak resident size is that parse's alone.
//
//   bench-SourceTreeParse FILE [repetitions]
//   bench-SourceTreeParse FILE tree      one source-tree parse in this process (for profilers)
//   bench-SourceTreeParse FILE pooled    the same with every text pooled
//
// The "source-tree" row parses as a transform does (text nodes keep their own strings);
// the "pooled-text" row interns every text, the parser liaison's own default.
//
// A test file of the expected size comes from bench/xsltmark/make-db in the shared
// benchmark data, e.g. `make-db 100000 > /tmp/db100000.xml`.
#include "kestro/dom/KestroSourceTreeDocument.hpp"
#include "kestro/dom/KestroSourceTreeInit.hpp"
#include "kestro/dom/KestroSourceTreeParserLiaison.hpp"
#include "tovra/framework/LocalFileInputSource.hpp"
#include "tovra/parsers/SAX2XMLReaderImpl.hpp"
#include "tovra/sax2/DefaultHandler.hpp"
#include "tovra/util/PlatformUtils.hpp"
#include "tovra/util/XMLString.hpp"
#include "tovra/util/XMLUni.hpp"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Result {
  double seconds = 0;
  double cpuSeconds = 0;
  double totalCpuSeconds = 0;
  long peakKiB = 0;
  unsigned long long nodes = 0;
  bool ok = false;
};

/// What a child writes back through its pipe.
struct Report {
  double seconds;
  double cpuSeconds;
  unsigned long long nodes;
  int ok;
  /// Parse and free of the tree together.
  double totalCpuSeconds;
};

double cpuNow() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::u16string widen(const char *text) {
  // File names in this benchmark are ASCII paths.
  std::u16string out;
  for (const char *p = text; *p != 0; ++p) {
    out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
  }
  return out;
}

Report parseSourceTreeWith(const char *file, bool poolAllText) {
  Report report{0, 0, 0, 0, 0};
  tovra::XMLPlatformUtils::Initialize();
  {
    kestro::KestroSourceTreeInit init(kestro::KestroMemMgrs::getDefault());
    double cpuStart = 0;
    {
      kestro::KestroSourceTreeParserLiaison liaison;
      liaison.setPoolAllText(poolAllText);
      const std::u16string path = widen(file);
      tovra::LocalFileInputSource source(path.c_str());
      cpuStart = cpuNow();
      const auto start = std::chrono::steady_clock::now();
      kestro::KestroDocument *document =
          liaison.parseXMLStream(source, kestro::KestroDOMString(path.c_str()));
      const auto stop = std::chrono::steady_clock::now();
      report.cpuSeconds = cpuNow() - cpuStart;
      report.seconds = std::chrono::duration<double>(stop - start).count();
      report.nodes = liaison.mapDocument(document)->getNodeCount();
      report.ok = 1;
    }
    // The liaison has destroyed the document.
    report.totalCpuSeconds = cpuNow() - cpuStart;
  }
  tovra::XMLPlatformUtils::Terminate();
  return report;
}

Report parseSourceTree(const char *file) { return parseSourceTreeWith(file, false); }

Report parseSourceTreePooled(const char *file) { return parseSourceTreeWith(file, true); }

/// The parser layer with handlers that do nothing: the part of the source-tree figure that
/// is not spent building the tree.
Report parseOnly(const char *file) {
  Report report{0, 0, 0, 0, 0};
  tovra::XMLPlatformUtils::Initialize();
  {
    tovra::SAX2XMLReaderImpl reader;
    tovra::DefaultHandler handler;
    reader.setFeature(tovra::XMLUni::fgSAX2CoreNameSpacePrefixes, true);
    reader.setContentHandler(&handler);
    reader.setLexicalHandler(&handler);
    reader.setDTDHandler(&handler);
    const std::u16string path = widen(file);
    tovra::LocalFileInputSource source(path.c_str());
    const double cpuStart = cpuNow();
    const auto start = std::chrono::steady_clock::now();
    reader.parse(source);
    const auto stop = std::chrono::steady_clock::now();
    report.cpuSeconds = cpuNow() - cpuStart;
    report.seconds = std::chrono::duration<double>(stop - start).count();
    report.ok = 1;
  }
  tovra::XMLPlatformUtils::Terminate();
  return report;
}

Report parseLibxml2(const char *file) {
  Report report{0, 0, 0, 0, 0};
  const double cpuStart = cpuNow();
  const auto start = std::chrono::steady_clock::now();
  xmlDocPtr document = xmlReadFile(file, nullptr, XML_PARSE_NONET);
  const auto stop = std::chrono::steady_clock::now();
  report.cpuSeconds = cpuNow() - cpuStart;
  report.seconds = std::chrono::duration<double>(stop - start).count();
  if (document != nullptr) {
    report.ok = 1;
    xmlFreeDoc(document);
  }
  report.totalCpuSeconds = cpuNow() - cpuStart;
  return report;
}

Result runInChild(Report (*parse)(const char *), const char *file) {
  Result result;
  int fds[2];
  if (pipe(fds) != 0) {
    std::perror("pipe");
    return result;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    Report report{0, 0, 0, 0, 0};
    try {
      report = parse(file);
    } catch (...) {
      report.ok = 0;
    }
    const ssize_t written = write(fds[1], &report, sizeof report);
    _exit(written == static_cast<ssize_t>(sizeof report) ? 0 : 1);
  }
  close(fds[1]);
  Report report{0, 0, 0, 0, 0};
  const ssize_t got = read(fds[0], &report, sizeof report);
  close(fds[0]);
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  result.ok = got == static_cast<ssize_t>(sizeof report) && report.ok != 0 && WIFEXITED(status) &&
              WEXITSTATUS(status) == 0;
  result.seconds = report.seconds;
  result.cpuSeconds = report.cpuSeconds;
  result.totalCpuSeconds = report.totalCpuSeconds;
  result.nodes = report.nodes;
  result.peakKiB = usage.ru_maxrss;
  return result;
}

long baselineKiB() {
  // Peak of a child that only starts the parser layer: what every figure includes anyway.
  return runInChild(
             [](const char *) {
               tovra::XMLPlatformUtils::Initialize();
               tovra::XMLPlatformUtils::Terminate();
               return Report{0, 0, 0, 1, 0};
             },
             nullptr)
      .peakKiB;
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [repetitions]\n", argv[0]);
    return 2;
  }
  const char *file = argv[1];
  if (argc > 2 && (std::strcmp(argv[2], "tree") == 0 || std::strcmp(argv[2], "pooled") == 0)) {
    const Report report =
        std::strcmp(argv[2], "tree") == 0 ? parseSourceTree(file) : parseSourceTreePooled(file);
    std::printf("source-tree %.3f s, %llu nodes\n", report.seconds, report.nodes);
    return report.ok != 0 ? 0 : 1;
  }
  const int repetitions = argc > 2 ? std::atoi(argv[2]) : 3;
  const long base = baselineKiB();
  std::printf("file: %s\nbaseline peak RSS of an idle child: %ld KiB\n", file, base);
  std::printf("%-12s %8s %8s %14s %10s %11s\n", "parser", "wall s", "cpu s", "peak RSS KiB",
              "nodes", "bytes/node");
  // On a shared machine single runs vary a lot; the best of the repetitions is what each
  // parser needs when it is not disturbed.
  double bestTree = 0;
  double bestPooled = 0;
  double bestXml = 0;
  double bestParseOnly = 0;
  double bestTreeTotal = 0;
  double bestXmlTotal = 0;
  for (int i = 0; i < repetitions; ++i) {
    const Result tree = runInChild(parseSourceTree, file);
    const Result pooled = runInChild(parseSourceTreePooled, file);
    const Result xml = runInChild(parseLibxml2, file);
    const Result parseOnlyRun = runInChild(parseOnly, file);
    if (!tree.ok || !pooled.ok || !xml.ok) {
      std::fprintf(stderr, "a parse failed (source tree %d, libxml2 %d)\n", tree.ok, xml.ok);
      return 1;
    }
    const double bytesPerNode =
        tree.nodes == 0 ? 0.0 : (tree.peakKiB - base) * 1024.0 / static_cast<double>(tree.nodes);
    std::printf("%-12s %8.3f %8.3f %14ld %10llu %11.1f\n", "source-tree", tree.seconds,
                tree.cpuSeconds, tree.peakKiB, tree.nodes, bytesPerNode);
    std::printf("%-12s %8.3f %8.3f %14ld %10llu %11.1f\n", "pooled-text", pooled.seconds,
                pooled.cpuSeconds, pooled.peakKiB, pooled.nodes,
                pooled.nodes == 0 ? 0.0
                                  : (pooled.peakKiB - base) * 1024.0 /
                                        static_cast<double>(pooled.nodes));
    std::printf("%-12s %8.3f %8.3f %14ld %10s %11s\n", "libxml2", xml.seconds, xml.cpuSeconds,
                xml.peakKiB, "-", "-");
    std::printf("ratio        wall %.2f, cpu %.2f, peak RSS %.2f\n", tree.seconds / xml.seconds,
                tree.cpuSeconds / xml.cpuSeconds,
                static_cast<double>(tree.peakKiB) / static_cast<double>(xml.peakKiB));
    bestTree = i == 0 || tree.cpuSeconds < bestTree ? tree.cpuSeconds : bestTree;
    bestPooled = i == 0 || pooled.cpuSeconds < bestPooled ? pooled.cpuSeconds : bestPooled;
    bestXml = i == 0 || xml.cpuSeconds < bestXml ? xml.cpuSeconds : bestXml;
    bestTreeTotal =
        i == 0 || tree.totalCpuSeconds < bestTreeTotal ? tree.totalCpuSeconds : bestTreeTotal;
    bestXmlTotal =
        i == 0 || xml.totalCpuSeconds < bestXmlTotal ? xml.totalCpuSeconds : bestXmlTotal;
    bestParseOnly =
        i == 0 || parseOnlyRun.cpuSeconds < bestParseOnly ? parseOnlyRun.cpuSeconds : bestParseOnly;
  }
  std::printf("best cpu     source-tree %.3f s, libxml2 %.3f s, ratio %.2f\n", bestTree, bestXml,
              bestTree / bestXml);
  std::printf("best cpu     pooled-text %.3f s\n", bestPooled);
  std::printf("best cpu     parse and free: source-tree %.3f s, libxml2 %.3f s, ratio %.2f\n",
              bestTreeTotal, bestXmlTotal, bestTreeTotal / bestXmlTotal);
  std::printf("best cpu     parser layer with empty handlers %.3f s (tree building %.3f s)\n",
              bestParseOnly, bestTree - bestParseOnly);
  return 0;
}
