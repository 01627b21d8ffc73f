// kestro: transforms an XML document with an XSLT stylesheet.
//
//   kestro [options] source stylesheet
//   kestro -a [options] source           (the stylesheet named by the source's
//                                          xml-stylesheet processing instruction)
//
// A dash as the source or the stylesheet reads that document from standard input (not
// both). The result goes to standard output, or with -o to a file: it is written to a
// temporary file beside the target and renamed over it only when the transform succeeded,
// so a failed run never leaves a partial result behind. Errors and warnings name the file,
// line and column; xsl:message text goes to standard error.
//
// Each transform runs on a thread with a large stack (1 GiB reserved, committed only as
// used; --stack-size changes it), so deeply recursive stylesheets complete.
//
// Exit status: 0 success; 1 the transform failed (stylesheet or run-time error); 2 bad
// command line; 3 a source or stylesheet could not be read or is not well-formed; 4 the
// result could not be written; 5 the library or the transform thread could not be started.

#include "cli/support/BlockCache.hpp"
#include "cli/support/TransformResultStream.hpp"
#include "cli/support/TransformThread.hpp"
#include "kestro/api/KestroCompiledStylesheet.hpp"
#include "kestro/api/KestroParsedSource.hpp"
#include "kestro/api/KestroTransformer.hpp"
#include "kestro/engine/TraceListenerDefault.hpp"
#include "kestro/engine/XSLTInputSource.hpp"
#include "kestro/engine/XSLTResultTarget.hpp"
#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/foundation/KestroMemMgrs.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/foundation/XSLException.hpp"
#include "kestro/serializer/KestroOutputStreamPrintWriter.hpp"
#include "kestro/serializer/KestroStdOutputStream.hpp"
#include "tovra/sax/ErrorHandler.hpp"
#include "tovra/sax/SAXParseException.hpp"
#include "tovra/util/PlatformUtils.hpp"

#include <sys/stat.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <cstring>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Builds that check memory (the address and memory sanitizers) see every allocation
// and every free themselves.
#if defined(__SANITIZE_ADDRESS__)
#define KESTRO_CHECKED_MEMORY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define KESTRO_CHECKED_MEMORY 1
#endif
#endif
#ifndef KESTRO_CHECKED_MEMORY
#define KESTRO_CHECKED_MEMORY 0
#endif

namespace {

using kestro::KestroDOMString;
using kestro::KestroTransformer;
using kestro::XSLTInputSource;
using kestro::XSLTResultTarget;

enum ExitStatus {
  eSuccess = 0,
  eTransformFailed = 1,
  eUsage = 2,
  eInputFailed = 3,
  eOutputFailed = 4,
  eStartFailed = 5,
};

const char s_stdinName[] = "-";

struct Options {
  bool usePI = false;
  bool timing = false;
  bool trace = false;
  bool validate = false;
  bool omitMETA = false;
  bool noEscapeURLs = false;
  bool help = false;
  bool haveIndent = false;
  int indent = 0;
  std::string encoding;
  std::string outFile;
  std::vector<std::pair<std::string, std::string>> params;
  std::vector<std::string> allowedEnvironment;
  std::size_t stackSize = kestro::cli::TransformThread::s_defaultStackSize;
  std::size_t maxSteps = 0;
  std::size_t maxStringLength = 0;
  std::string source;
  std::string stylesheet;
};

std::string utf8(const KestroDOMString &text) {
  kestro::CharVectorType bytes;
  kestro::TranscodeToLocalCodePage(text, bytes, false, '?');
  return std::string(bytes.begin(), bytes.end());
}

std::string catalogue(kestro::KestroMessages::Codes code) {
  KestroDOMString text;
  return utf8(kestro::KestroMessageLoader::getMessage(text, code));
}

void printUsage(std::ostream &out) {
  using kestro::KestroMessages;
  static const KestroMessages::Codes lines[] = {
      KestroMessages::Usage,           KestroMessages::UsageOptions,
      KestroMessages::UsageOptionA,    KestroMessages::UsageOptionE,
      KestroMessages::UsageOptionI,    KestroMessages::UsageOptionM,
      KestroMessages::UsageOptionO,    KestroMessages::UsageOptionP,
      KestroMessages::UsageOptionT,    KestroMessages::UsageOptionU,
      KestroMessages::UsageOptionHelp, KestroMessages::UsageOptionV,
      KestroMessages::UsageOptionDash, KestroMessages::UsageOptionDashNote,
  };
  for (const KestroMessages::Codes code : lines) {
    out << catalogue(code) << '\n';
  }
  out << "  --stack-size bytes    Stack of the transform thread (suffix K, M or G; default 1G).\n"
      << "  --allow-env name,...  Environment variables system-property() may read.\n"
      << "  --trace               Log templates, instructions, selections and result events to\n"
      << "                        standard error.\n"
      << "  --max-steps count     End the transform once it has run this many template bodies,\n"
      << "                        instruction contents and copied nodes (default: no limit).\n"
      << "  --max-string-length characters\n"
      << "                        End the transform once it builds or writes a longer string\n"
      << "                        (default: no limit).\n";
}

// Parses "512M", "1G", "65536"; 0 for anything else.
std::size_t parseSize(const std::string &text) {
  if (text.empty() || text[0] < '0' || text[0] > '9') {
    return 0;
  }
  char *end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
  if (errno != 0) {
    return 0;
  }
  std::string suffix(end);
  unsigned shift = 0;
  if (suffix == "K" || suffix == "k") {
    shift = 10;
  } else if (suffix == "M" || suffix == "m") {
    shift = 20;
  } else if (suffix == "G" || suffix == "g") {
    shift = 30;
  } else if (!suffix.empty()) {
    return 0;
  }
  if (value > (~0ULL >> shift)) {
    return 0;
  }
  return static_cast<std::size_t>(value << shift);
}

// Parser diagnostics for the command line: warnings go to standard error with their
// location, errors (validity errors included) stop the parse. Without a handler of our own
// the parser would print each error itself before the program's one-line reason.
class CommandLineErrorHandler : public tovra::ErrorHandler {
public:
  void warning(const tovra::SAXParseException &exception) override {
    KestroDOMString report;
    kestro::XSLException::defaultFormat(exception.getMessage(), exception.getSystemId(),
                                        exception.getLineNumber(), exception.getColumnNumber(), u"",
                                        report);
    std::cerr << "kestro: warning: " << utf8(report) << '\n';
  }
  void error(const tovra::SAXParseException &exception) override { throw exception; }
  void fatalError(const tovra::SAXParseException &exception) override { throw exception; }
  void resetErrors() override {}
};

bool parseInt(const std::string &text, int &value) {
  if (text.empty()) {
    return false;
  }
  char *end = nullptr;
  errno = 0;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || parsed < 0 || parsed > 1000) {
    return false;
  }
  value = static_cast<int>(parsed);
  return true;
}

// A positive decimal count, as the limits take it.
bool parseCount(const std::string &text, std::size_t &value) {
  if (text.empty() || text[0] < '0' || text[0] > '9') {
    return false;
  }
  char *end = nullptr;
  errno = 0;
  const unsigned long long parsed = std::strtoull(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || parsed == 0 ||
      parsed > std::numeric_limits<std::size_t>::max()) {
    return false;
  }
  value = static_cast<std::size_t>(parsed);
  return true;
}

// A reason on standard error, or an empty text when the command line is usable.
std::string parseArguments(int argc, char **argv, Options &options) {
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // The argument after an option, or null when the command line ends first.
    const auto value = [&]() -> const char * { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "-" || arg.empty() || arg[0] != '-') {
      positional.push_back(arg);
    } else if (arg == "-?" || arg == "-h" || arg == "--help") {
      options.help = true;
    } else if (arg == "-a") {
      options.usePI = true;
    } else if (arg == "-t") {
      options.timing = true;
    } else if (arg == "--trace") {
      options.trace = true;
    } else if (arg == "-v") {
      options.validate = true;
    } else if (arg == "-m") {
      options.omitMETA = true;
    } else if (arg == "-u") {
      options.noEscapeURLs = true;
    } else if (arg == "-e") {
      const char *v = value();
      if (v == nullptr || *v == '\0') {
        return "-e needs an encoding name";
      }
      options.encoding = v;
    } else if (arg == "-i") {
      const char *v = value();
      if (v == nullptr || !parseInt(v, options.indent)) {
        return "-i needs an indentation amount from 0 to 1000";
      }
      options.haveIndent = true;
    } else if (arg == "-o") {
      const char *v = value();
      if (v == nullptr || *v == '\0') {
        return "-o needs a file name";
      }
      options.outFile = v;
    } else if (arg == "-p") {
      if (i + 2 >= argc) {
        return "-p needs a name and an expression";
      }
      options.params.emplace_back(argv[i + 1], argv[i + 2]);
      i += 2;
    } else if (arg == "--stack-size" || arg.rfind("--stack-size=", 0) == 0) {
      const char *v = arg == "--stack-size" ? value() : argv[i] + 13;
      options.stackSize = v == nullptr ? 0 : parseSize(v);
      if (options.stackSize < (std::size_t(64) << 10)) {
        return "--stack-size needs a size of at least 64K";
      }
    } else if (arg == "--max-steps" || arg.rfind("--max-steps=", 0) == 0) {
      const char *v = arg == "--max-steps" ? value() : argv[i] + 12;
      if (v == nullptr || !parseCount(v, options.maxSteps)) {
        return "--max-steps needs a positive count";
      }
    } else if (arg == "--max-string-length" || arg.rfind("--max-string-length=", 0) == 0) {
      const char *v = arg == "--max-string-length" ? value() : argv[i] + 20;
      if (v == nullptr || !parseCount(v, options.maxStringLength)) {
        return "--max-string-length needs a positive count";
      }
    } else if (arg == "--allow-env" || arg.rfind("--allow-env=", 0) == 0) {
      const char *v = arg == "--allow-env" ? value() : argv[i] + 12;
      if (v == nullptr || *v == '\0') {
        return "--allow-env needs variable names";
      }
      std::stringstream names(v);
      for (std::string name; std::getline(names, name, ',');) {
        if (!name.empty()) {
          options.allowedEnvironment.push_back(name);
        }
      }
    } else {
      return "unknown option " + arg;
    }
  }
  if (options.help) {
    return std::string();
  }
  const std::size_t wanted = options.usePI ? 1 : 2;
  if (positional.size() != wanted) {
    return options.usePI ? "expected one source argument with -a"
                         : "expected a source and a stylesheet argument";
  }
  options.source = positional[0];
  if (!options.usePI) {
    options.stylesheet = positional[1];
    if (options.source == s_stdinName && options.stylesheet == s_stdinName) {
      return "'-' cannot be used for both arguments";
    }
  }
  return std::string();
}

// The failure text as one line: the lines of a report joined.
std::string oneLine(const char *text) {
  std::string line;
  for (const char *p = text; *p != '\0'; ++p) {
    if (*p == '\n' || *p == '\r') {
      if (!line.empty() && line.compare(line.size() - 2, 2, "; ") != 0) {
        line += "; ";
      }
    } else {
      line += *p;
    }
  }
  while (line.size() >= 2 && line.compare(line.size() - 2, 2, "; ") == 0) {
    line.erase(line.size() - 2);
  }
  return line.empty() ? "unknown failure" : line;
}

int statusOf(int code) {
  switch (code) {
  case 0:
    return eSuccess;
  case -2:
  case -3:
    return eInputFailed;
  default:
    return eTransformFailed;
  }
}

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// An input source over a file name or, for "-", over the bytes of standard input.
struct Input {
  std::istringstream bytes;
  std::unique_ptr<XSLTInputSource> source;

  explicit Input(const std::string &name) {
    if (name == s_stdinName) {
      bytes.str(std::string(std::istreambuf_iterator<char>(std::cin), {}));
      source.reset(new XSLTInputSource(&bytes));
    } else {
      source.reset(new XSLTInputSource(name.c_str()));
    }
  }
};

// Runs the transform into `out`; the code of the first step that failed, else 0.
int transform(KestroTransformer &transformer, const Options &options,
              kestro::cli::TransformResultStream &out) {
  const Clock::time_point start = Clock::now();
  const Input sourceInput(options.source);
  const kestro::KestroParsedSource *source = nullptr;
  if (const int code = transformer.parseSource(*sourceInput.source, source)) {
    return code;
  }
  const double parsed = millisecondsSince(start);

  kestro::KestroOutputStreamPrintWriter writer(out);
  XSLTResultTarget target(writer);
  int code = 0;
  double compiled = parsed;
  if (options.usePI) {
    code = transformer.transform(*source, target);
  } else {
    const Input stylesheetInput(options.stylesheet);
    const kestro::KestroCompiledStylesheet *stylesheet = nullptr;
    code = transformer.compileStylesheet(*stylesheetInput.source, stylesheet);
    compiled = millisecondsSince(start);
    if (code == 0) {
      code = transformer.transform(*source, stylesheet, target);
    }
  }
  if (options.timing) {
    const double total = millisecondsSince(start);
    std::cerr << "Parse source: " << parsed << " ms\n";
    if (!options.usePI) {
      std::cerr << "Compile stylesheet: " << compiled - parsed << " ms\n";
    }
    std::cerr << "Transform: " << total - compiled << " ms\n"
              << catalogue(kestro::KestroMessages::TotalTime) << total << " ms\n";
  }
  if (code == 0) {
    writer.flush();
  }
  return code;
}

bool writeAll(int fd, const std::string &bytes) {
  const char *p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, p, left);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    p += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

// The file a result is written to while the transform runs: a temporary file beside the
// target, renamed over the target only once everything worked, removed otherwise.
class PendingFile {
public:
  explicit PendingFile(const std::string &target) : m_target(target) {
    const std::size_t slash = target.rfind('/');
    const std::string directory =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    m_temporary = directory + "." + base + ".kestro-XXXXXX";
    std::vector<char> name(m_temporary.begin(), m_temporary.end());
    name.push_back('\0');
    m_fd = ::mkstemp(name.data());
    if (m_fd < 0) {
      m_problem = "cannot create a file beside " + target + ": " + std::strerror(errno);
      return;
    }
    m_temporary = name.data();
  }
  PendingFile(const PendingFile &) = delete;
  PendingFile &operator=(const PendingFile &) = delete;
  ~PendingFile() {
    if (m_fd >= 0) {
      ::close(m_fd);
    }
    if (!m_published && !m_temporary.empty() && m_problem.empty()) {
      ::unlink(m_temporary.c_str());
    }
  }

  int fd() const { return m_fd; }
  /// Why the file could not be made; empty when it was.
  const std::string &problem() const { return m_problem; }

  /// Closes the file and renames it over the target; `writeError` is the error number of
  /// a failed write to it, 0 when every write worked. An empty text when it worked.
  std::string publish(int writeError) {
    const bool closed = ::close(m_fd) == 0;
    const int closeErrno = errno;
    m_fd = -1;
    if (writeError != 0 || !closed) {
      return "cannot write " + m_target + ": " +
             std::strerror(writeError != 0 ? writeError : closeErrno);
    }
    // mkstemp makes the file private; a result gets the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(m_temporary.c_str(), 0666 & ~mask);
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
      return "cannot replace " + m_target + ": " + std::strerror(errno);
    }
    m_published = true;
    return std::string();
  }

private:
  const std::string m_target;
  std::string m_temporary;
  std::string m_problem;
  int m_fd = -1;
  bool m_published = false;
};

// The program ends as soon as its one transform is done, and the system takes back a
// process's memory at once when it exits. Freeing the documents, the compiled stylesheet
// and the library's tables piece by piece first is work nobody waits for: about 13 ms
// after an identity transform of 100 000 rows, and a few per cent of a short run's
// instructions. Builds that look for leaks still free everything.
constexpr bool s_freeBeforeExit = KESTRO_CHECKED_MEMORY != 0;

int run(const Options &options) {
  // Everything the transformer holds (documents, stylesheets) stays until the process ends.
  std::unique_ptr<KestroTransformer> owner(new KestroTransformer);
  struct Keep {
    std::unique_ptr<KestroTransformer> &owner;
    ~Keep() {
      if (!s_freeBeforeExit) {
        owner.release();
      }
    }
  } keep{owner};
  KestroTransformer &transformer = *owner;
  CommandLineErrorHandler errorHandler;
  transformer.setErrorHandler(&errorHandler);
  if (options.validate) {
    transformer.setUseValidation(true);
  }
  if (!options.encoding.empty()) {
    // The serializers fall back to UTF-8 for a name they do not know; on the command
    // line that would hide a typing mistake, so the name is checked first.
    const KestroDOMString encoding(options.encoding.c_str());
    try {
      kestro::cli::TransformResultStream probe(transformer.getMemoryManager());
      probe.setOutputEncoding(encoding);
    } catch (const kestro::XSLException &e) {
      std::cerr << "kestro: " << utf8(e.getMessage()) << '\n';
      return eUsage;
    }
    transformer.setOutputEncoding(encoding);
  }
  if (options.haveIndent) {
    transformer.setIndent(options.indent);
  }
  if (options.omitMETA) {
    transformer.setOmitMETATag(KestroTransformer::eOmitMETATagYes);
  }
  if (options.noEscapeURLs) {
    transformer.setEscapeURLs(KestroTransformer::eEscapeURLsNo);
  }
  for (const auto &param : options.params) {
    transformer.setStylesheetParam(param.first.c_str(), param.second.c_str());
  }
  transformer.setAllowedEnvironmentVariables(options.allowedEnvironment);
  transformer.setMaxSteps(options.maxSteps);
  transformer.setMaxStringLength(options.maxStringLength);
  // The result is written through a temporary file; further result documents are placed
  // beside the real target.
  if (!options.outFile.empty()) {
    transformer.setMainResultLocation(options.outFile);
  }
  // The trace goes to standard error as it happens, so that it shows how far a
  // failing transform got.
  kestro::KestroStdOutputStream traceStream(std::cerr, transformer.getMemoryManager());
  kestro::KestroOutputStreamPrintWriter traceWriter(traceStream, true);
  kestro::TraceListenerDefault traceListener(traceWriter, transformer.getMemoryManager(), true,
                                             true, true, true);
  if (options.trace) {
    transformer.addTraceListener(&traceListener);
  }

  // A result for a file goes there as it is made; one for standard output waits in
  // memory, since what a pipe was given cannot be taken back.
  std::unique_ptr<PendingFile> file;
  if (!options.outFile.empty()) {
    file.reset(new PendingFile(options.outFile));
    if (!file->problem().empty()) {
      std::cerr << "kestro: " << file->problem() << '\n';
      return eOutputFailed;
    }
  }
  kestro::cli::TransformResultStream out(transformer.getMemoryManager(), file ? file->fd() : -1);
  int code = 0;
  try {
    if (!kestro::cli::TransformThread::run(
            options.stackSize, [&] { code = transform(transformer, options, out); })) {
      std::cerr << "kestro: cannot start a transform thread with a stack of " << options.stackSize
                << " bytes\n";
      return eStartFailed;
    }
  } catch (const std::bad_alloc &) {
    std::cerr << "kestro: out of memory\n";
    return eTransformFailed;
  } catch (...) {
    std::cerr << "kestro: the transform failed unexpectedly\n";
    return eTransformFailed;
  }
  if (code != 0) {
    std::cerr << "kestro: " << oneLine(transformer.getLastError()) << '\n';
    return statusOf(code);
  }
  if (!file) {
    if (!writeAll(STDOUT_FILENO, out.bytes())) {
      std::cerr << "kestro: cannot write the result to standard output: " << std::strerror(errno)
                << '\n';
      return eOutputFailed;
    }
    return eSuccess;
  }
  const std::string failure = file->publish(out.writeError());
  if (!failure.empty()) {
    std::cerr << "kestro: " << failure << '\n';
    return eOutputFailed;
  }
  return eSuccess;
}

} // namespace

// The program's allocations go through the block cache, except in builds that check
// memory: their run time must see every allocation itself.
#if defined(__GLIBC__) && !KESTRO_CHECKED_MEMORY
using kestro::cli::BlockCache;
void *operator new(std::size_t size) { return BlockCache::allocateOrThrow(size); }
void *operator new[](std::size_t size) { return BlockCache::allocateOrThrow(size); }
void *operator new(std::size_t size, const std::nothrow_t &) noexcept {
  try {
    return BlockCache::allocateOrThrow(size);
  } catch (...) {
    return nullptr;
  }
}
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept {
  try {
    return BlockCache::allocateOrThrow(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void *p) noexcept { BlockCache::release(p); }
void operator delete[](void *p) noexcept { BlockCache::release(p); }
void operator delete(void *p, std::size_t) noexcept { BlockCache::release(p); }
void operator delete[](void *p, std::size_t) noexcept { BlockCache::release(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { BlockCache::release(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { BlockCache::release(p); }
#endif

int main(int argc, char **argv) {
#if defined(M_ARENA_MAX)
  // Every thread shares the main heap: a heap of its own is set up with several system
  // calls and then grown a page or two per system call. The transform thread runs while
  // the main thread waits; the threads that build a large source tree beside the parser
  // take most of their small blocks from the block cache, not the heap.
  mallopt(M_ARENA_MAX, 1);
#endif
  // A closed pipe is a write error with a status of its own, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    tovra::XMLPlatformUtils::Initialize();
    KestroTransformer::initialize();
  } catch (...) {
    std::cerr << "kestro: the library could not be started\n";
    return eStartFailed;
  }
  Options options;
  const std::string problem = parseArguments(argc, argv, options);
  int status = eSuccess;
  if (options.help && problem.empty()) {
    printUsage(std::cout);
  } else if (!problem.empty()) {
    std::cerr << "kestro: " << problem << '\n';
    printUsage(std::cerr);
    status = eUsage;
  } else {
    status = run(options);
  }
  if (!s_freeBeforeExit) {
    std::cout.flush();
    std::fflush(nullptr);
    std::_Exit(status);
  }
  KestroTransformer::terminate();
  tovra::XMLPlatformUtils::Terminate();
  return status;
}
