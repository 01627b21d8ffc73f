// The interface through which every component reports problems.
#pragma once

#include "kestro/foundation/KestroLocator.hpp"
#include "kestro/foundation/KestroMessages.hpp"
#include "kestro/foundation/ProblemListenerWriter.hpp"

namespace kestro {

class KestroNode;

/// Receives problem reports: errors, warnings and messages, each from the XML parser,
/// the XSLT processor or XPath. The contexts, environment supports and the engine
/// implement it and forward reports to the installed ProblemListener; the static
/// defaultFormat forms write the standard text of a report.
class ProblemListenerBase {
public:
  enum eSource { eXMLPARSER = 0, eXSLPROCESSOR = 1, eXPATH = 2, eSourceCount = 3 };
  enum eClassification { eMESSAGE = 0, eWARNING = 1, eERROR = 2, eClassificationCount = 3 };

  virtual ~ProblemListenerBase();

  virtual void problem(eSource source, eClassification classification,
                       const KestroDOMString &message, const KestroNode *sourceNode) = 0;
  virtual void problem(eSource source, eClassification classification,
                       const KestroDOMString &message, const Locator *locator,
                       const KestroNode *sourceNode) = 0;

  /// The heading of a report ("XSLT error", "XPath warning", ...) by source, then
  /// classification.
  static const KestroMessages::Codes s_messageCodes[eSourceCount][eClassificationCount];

  /// One line "<heading>: <message> (<location>)", the location taken from `locator`
  /// (unknown when it is null); then, for a source node, "Source tree node: <name>.".
  static void defaultFormat(ProblemListenerWriter &writer, eSource source,
                            eClassification classification, const KestroDOMString &message,
                            const Locator *locator, const KestroNode *sourceNode);
  /// One line "<heading>: <message>"; then, for a source node, "Source tree node: <name>.".
  static void defaultFormat(ProblemListenerWriter &writer, eSource source,
                            eClassification classification, const KestroDOMString &message,
                            const KestroNode *sourceNode);

protected:
  ProblemListenerBase() = default;
  ProblemListenerBase(const ProblemListenerBase &) = default;
  ProblemListenerBase &operator=(const ProblemListenerBase &) = default;

  /// The heading text of a report, into `result`.
  static KestroDOMString &getHeading(eSource source, eClassification classification,
                                     KestroDOMString &result);
  /// Writes "Source tree node: <name>." for a source node; nothing for null.
  static void writeSourceNode(ProblemListenerWriter &writer, const KestroNode *sourceNode,
                              MemoryManager &manager);
};

} // namespace kestro
