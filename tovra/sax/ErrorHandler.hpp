// Host hook for warnings and errors found while parsing.
#pragma once

namespace tovra {

class SAXParseException;

/// Receives every problem the parser finds, with its location. The handler may throw
/// to stop the parse; its exception then leaves the parse call. A fatal error ends
/// the parse with a SAXParseException even when the handler returns normally.
class ErrorHandler {
public:
  virtual ~ErrorHandler() = default;

  virtual void warning(const SAXParseException &exc) = 0;
  virtual void error(const SAXParseException &exc) = 0;
  virtual void fatalError(const SAXParseException &exc) = 0;
  /// Called at the start of every parse.
  virtual void resetErrors() = 0;

protected:
  ErrorHandler() = default;
  ErrorHandler(const ErrorHandler &) = default;
  ErrorHandler &operator=(const ErrorHandler &) = default;
};

} // namespace tovra
