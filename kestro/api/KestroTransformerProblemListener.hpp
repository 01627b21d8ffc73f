// The problem listener a transformer uses when the host installs none.
#pragma once

#include "kestro/foundation/ProblemListener.hpp"
#include "kestro/foundation/ProblemListenerDefault.hpp"

#include <iosfwd>

namespace kestro {

/// Errors go, in the standard format, to the print writer (the transformer collects
/// them as the text of the failure); messages and warnings go in the same format to the
/// warning stream in the local code page, or nowhere when it is null. Both the stream and
/// the writer are borrowed.
class KestroTransformerProblemListener : public ProblemListener {
public:
  KestroTransformerProblemListener(MemoryManager &manager, std::ostream *warningStream,
                                   ProblemListenerWriter *printWriter);
  ~KestroTransformerProblemListener() override;

  void problem(eSource source, eClassification classification, const KestroDOMString &message,
               const KestroNode *sourceNode) override;
  void problem(eSource source, eClassification classification, const KestroDOMString &message,
               const Locator *locator, const KestroNode *sourceNode) override;
  void setPrintWriter(ProblemListenerWriter *writer) override;

private:
  void warn(const KestroDOMString &report);

  ProblemListenerDefault m_problemListener;
  std::ostream *m_warningStream;
  KestroDOMString m_warningString;
};

} // namespace kestro
