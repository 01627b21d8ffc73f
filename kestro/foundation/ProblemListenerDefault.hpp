// The standard problem listener.
#pragma once

#include "kestro/foundation/ProblemListener.hpp"

namespace kestro {

/// Writes every report in the standard format to its writer, or drops it when it has
/// none. It never throws for errors itself: that is the engine's part. The writer is
/// borrowed and must outlive the listener or be replaced first.
class ProblemListenerDefault : public ProblemListener {
public:
  explicit ProblemListenerDefault(MemoryManager &manager, ProblemListenerWriter *writer = nullptr);
  ProblemListenerDefault(const ProblemListenerDefault &) = default;
  ProblemListenerDefault &operator=(const ProblemListenerDefault &) = default;
  ~ProblemListenerDefault() override;

  void problem(eSource source, eClassification classification, const KestroDOMString &message,
               const KestroNode *sourceNode) override;
  void problem(eSource source, eClassification classification, const KestroDOMString &message,
               const Locator *locator, const KestroNode *sourceNode) override;
  void setPrintWriter(ProblemListenerWriter *writer) override;

  ProblemListenerWriter *getPrintWriter() const noexcept { return m_printWriter; }
  MemoryManager &getMemoryManager() const noexcept { return *m_memoryManager; }

  /// The report of a problem found while running a stylesheet element: one line
  /// "<heading>: <message> (<location>)" from the URI, line and column given; then
  /// "Style tree node: <name>." when the element's qualified name is given; then
  /// "Source tree node: <name>." for a source node.
  static void defaultFormatForElementName(ProblemListenerWriter &writer, eSource source,
                                          eClassification classification,
                                          const KestroNode *sourceNode,
                                          const KestroDOMString *styleNodeName,
                                          const KestroDOMString &message, const KestroDOMChar *uri,
                                          tovra::XMLFileLoc lineNumber,
                                          tovra::XMLFileLoc columnNumber);

private:
  MemoryManager *m_memoryManager;
  ProblemListenerWriter *m_printWriter;
};

} // namespace kestro
