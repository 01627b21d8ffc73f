/*
 * Splits a transformer's reports by severity: errors are passed on to the wrapped default listener
 * and its print writer, while every other classification is formatted into a string and written to
 * the warning stream. Both problem overloads follow the same path and differ only in whether a
 * locator joins the format. They share one string buffer, so one listener must not serve two
 * threads at once.
 */
#include "kestro/api/KestroTransformerProblemListener.hpp"

#include "kestro/foundation/DOMStringHelper.hpp"

#include <ostream>

namespace kestro {

namespace {

// Collects a report's lines into a string, each ended by "\n".
class StringWriter : public ProblemListenerWriter {
public:
  explicit StringWriter(KestroDOMString &target) : m_target(target) {}
  void print(const KestroDOMString &text) override { m_target.append(text); }
  void println(const KestroDOMString &text) override {
    m_target.append(text);
    println();
  }
  void println() override { m_target.append(1, u'\n'); }

private:
  KestroDOMString &m_target;
};

} // namespace

KestroTransformerProblemListener::KestroTransformerProblemListener(
    MemoryManager &manager, std::ostream *warningStream, ProblemListenerWriter *printWriter)
    : m_problemListener(manager, printWriter), m_warningStream(warningStream),
      m_warningString(manager) {}

KestroTransformerProblemListener::~KestroTransformerProblemListener() = default;

void KestroTransformerProblemListener::problem(eSource source, eClassification classification,
                                               const KestroDOMString &message,
                                               const KestroNode *sourceNode) {
  if (classification == eERROR) {
    m_problemListener.problem(source, classification, message, sourceNode);
    return;
  }
  // Without a stream the report is dropped here, before the cost of formatting it.
  if (m_warningStream == nullptr) {
    return;
  }
  // The buffer is a member reused from report to report, so it must be emptied or the previous
  // warning would be written again.
  m_warningString.clear();
  StringWriter writer(m_warningString);
  defaultFormat(writer, source, classification, message, sourceNode);
  warn(m_warningString);
}

void KestroTransformerProblemListener::problem(eSource source, eClassification classification,
                                               const KestroDOMString &message,
                                               const Locator *locator,
                                               const KestroNode *sourceNode) {
  if (classification == eERROR) {
    m_problemListener.problem(source, classification, message, locator, sourceNode);
    return;
  }
  if (m_warningStream == nullptr) {
    return;
  }
  m_warningString.clear();
  StringWriter writer(m_warningString);
  defaultFormat(writer, source, classification, message, locator, sourceNode);
  warn(m_warningString);
}

void KestroTransformerProblemListener::setPrintWriter(ProblemListenerWriter *writer) {
  m_problemListener.setPrintWriter(writer);
}

// Callers must have checked that the stream is not null, as both problem overloads do. The flush
// pushes the text out before the transformation goes on.
void KestroTransformerProblemListener::warn(const KestroDOMString &report) {
  // A warning is never lost because of its own text: unconvertible characters become '?'.
  CharVectorType bytes;
  TranscodeToLocalCodePage(report, bytes, false, '?');
  m_warningStream->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  m_warningStream->flush();
}

} // namespace kestro
