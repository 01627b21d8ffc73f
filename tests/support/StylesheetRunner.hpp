// Runs a stylesheet over a source document through the engine, for tests.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kestro {
class StylesheetExecutionContextDefault;
class TraceListener;
class XSLTInit;
} // namespace kestro

namespace kestro::testing {

/// One report that reached the problem listener during a run.
struct RunnerProblem {
  int classification; ///< 0 message, 1 warning, 2 error
  std::string message;
  std::string systemId;
  long line;
  long column;
};

/// What a run produced: the serialized result (UTF-8; indentation newlines are the
/// byte stream's default, "\r\n") when it
/// succeeded, else the failure's text; and every report made on the way.
struct RunnerResult {
  bool ok = false;
  std::string output;
  std::string failure;
  std::vector<RunnerProblem> problems;

  /// The texts of the reports of one classification, in order.
  std::vector<std::string> texts(int classification) const;
  std::vector<std::string> errors() const { return texts(2); }
  std::vector<std::string> warnings() const { return texts(1); }
  std::vector<std::string> messages() const { return texts(0); }
};

/// Stylesheet text + source text -> result, through XSLTEngineImpl directly (the
/// facade is not involved). Each run builds its own liaison, supports, factories,
/// engine and contexts, as one transform of the facade does.
class StylesheetRunner {
public:
  StylesheetRunner();
  ~StylesheetRunner();

  /// `stylesheetURI` is the stylesheet's system id (includes and imports resolve
  /// against it); empty means a name in the current directory. Parameters map names
  /// to XPath expressions. An empty stylesheet text means none: the source's
  /// xml-stylesheet instruction names it.
  RunnerResult run(const std::string &stylesheet, const std::string &source,
                   const std::map<std::string, std::string> &params = {},
                   const std::string &stylesheetURI = std::string()) const;
  /// Reads the stylesheet from a file (a path or a file: URL).
  RunnerResult runFile(const std::string &stylesheetPath, const std::string &source,
                       const std::map<std::string, std::string> &params = {}) const;
  /// Parses the stylesheet into a source tree first and compiles it from that tree
  /// (as a host that passes a document node does).
  RunnerResult runFromTree(const std::string &stylesheet, const std::string &source) const;
  /// Compiles once and transforms two sources with the one compiled stylesheet.
  std::vector<RunnerResult> runTwice(const std::string &stylesheet, const std::string &source1,
                                     const std::string &source2) const;
  /// A host limit on the template nesting depth (0: the default).
  void setMaxTemplateDepth(std::size_t depth) { m_maxTemplateDepth = depth; }
  /// Host limits on the work of one transform and on the length of one string (0: none).
  void setMaxSteps(std::size_t count) { m_maxSteps = count; }
  void setMaxStringLength(std::size_t length) { m_maxStringLength = length; }
  /// A trace listener given to the engine of every run (borrowed).
  void setTraceListener(TraceListener *listener) { m_traceListener = listener; }

private:
  void applyLimits(StylesheetExecutionContextDefault &context) const;

  std::unique_ptr<XSLTInit> m_init;
  std::size_t m_maxTemplateDepth = 0;
  std::size_t m_maxSteps = 0;
  std::size_t m_maxStringLength = 0;
  TraceListener *m_traceListener = nullptr;
};

} // namespace kestro::testing
