// The problem listener a host or the engine installs.
#pragma once

#include "kestro/foundation/ProblemListenerBase.hpp"

namespace kestro {

/// A ProblemListenerBase that writes its reports to a writer the owner chooses. The
/// engine hands every report to the installed listener and then throws for errors.
class ProblemListener : public ProblemListenerBase {
public:
  ~ProblemListener() override;

  using ProblemListenerBase::problem;

  /// Replaces the writer the reports go to; null silences the listener.
  virtual void setPrintWriter(ProblemListenerWriter *writer) = 0;

protected:
  ProblemListener() = default;
  ProblemListener(const ProblemListener &) = default;
  ProblemListener &operator=(const ProblemListener &) = default;
};

} // namespace kestro
