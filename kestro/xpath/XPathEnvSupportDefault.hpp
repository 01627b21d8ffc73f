// The environment of stand-alone XPath evaluation.
#pragma once

#include "kestro/foundation/KestroMap.hpp"
#include "kestro/xpath/XPathEnvSupport.hpp"

namespace kestro {

class Function;

/// Documents recorded by URI, extension functions installed for this environment
/// (local) or for the whole process (global), and problem reports printed to an
/// optional writer. It parses nothing: parseXML answers null, so `document()` style
/// loading is for environments that have a parser liaison.
///
/// Errors always end in an exception; warnings and messages are only printed.
class XPathEnvSupportDefault : public XPathEnvSupport {
public:
  using FunctionTableInnerType = KestroMap<KestroDOMString, const Function *>;
  using NamespaceFunctionTablesType = KestroMap<KestroDOMString, FunctionTableInnerType>;
  using SourceDocsTableType = KestroMap<KestroDOMString, KestroDocument *>;

  explicit XPathEnvSupportDefault(MemoryManager &manager = KestroMemMgrs::getDefault());
  ~XPathEnvSupportDefault() override;

  XPathEnvSupportDefault(const XPathEnvSupportDefault &) = delete;
  XPathEnvSupportDefault &operator=(const XPathEnvSupportDefault &) = delete;

  /// Creates the process-wide function table; XPathInit calls it once.
  static void initialize(MemoryManager &manager);
  /// Destroys the process-wide table and every function in it.
  static void terminate();

  /// Stores a clone of `function` for every environment under (namespace, name),
  /// replacing and destroying one stored there before. Not synchronised: call it
  /// while no evaluation runs.
  static void installExternalFunctionGlobal(const KestroDOMString &theNamespace,
                                            const KestroDOMString &functionName,
                                            const Function &function);
  static void uninstallExternalFunctionGlobal(const KestroDOMString &theNamespace,
                                              const KestroDOMString &functionName);

  /// As the global forms, for this environment only; local functions are found first.
  virtual void installExternalFunctionLocal(const KestroDOMString &theNamespace,
                                            const KestroDOMString &functionName,
                                            const Function &function);
  virtual void uninstallExternalFunctionLocal(const KestroDOMString &theNamespace,
                                              const KestroDOMString &functionName);

  void problem(eSource source, eClassification classification, const KestroDOMString &message,
               const KestroNode *sourceNode) override;
  void problem(eSource source, eClassification classification, const KestroDOMString &message,
               const Locator *locator, const KestroNode *sourceNode) override;

  KestroDocument *parseXML(MemoryManager &manager, const KestroDOMString &urlString,
                           const KestroDOMString &base,
                           ErrorHandler *errorHandler = nullptr) override;

  KestroDocument *getSourceDocument(const KestroDOMString &uri) const override;
  void setSourceDocument(const KestroDOMString &uri, KestroDocument *document) override;
  const KestroDOMString &findURIFromDoc(const KestroDocument *document) const override;

  bool elementAvailable(const KestroDOMString &theNamespace,
                        const KestroDOMString &elementName) const override;
  bool functionAvailable(const KestroDOMString &theNamespace,
                         const KestroDOMString &functionName) const override;

  XObjectPtr extFunction(XPathExecutionContext &executionContext,
                         const KestroDOMString &theNamespace, const KestroDOMString &functionName,
                         KestroNode *context, const XObjectArgVectorType &args,
                         const Locator *locator) const override;

  void reset() override;
  void setPrintWriter(PrintWriter *writer) override { m_printWriter = writer; }
  PrintWriter *getPrintWriter() const { return m_printWriter; }

  MemoryManager &getMemoryManager() const { return m_memoryManager; }

protected:
  /// The function stored under (namespace, name) in `table`, or null.
  static const Function *findFunction(const KestroDOMString &theNamespace,
                                      const KestroDOMString &functionName,
                                      const NamespaceFunctionTablesType &table);

private:
  static void updateFunctionTable(NamespaceFunctionTablesType &table,
                                  const KestroDOMString &theNamespace,
                                  const KestroDOMString &functionName, const Function *function);
  static void destroyTable(NamespaceFunctionTablesType &table);

  SourceDocsTableType m_sourceDocs;
  NamespaceFunctionTablesType m_externalFunctions;
  PrintWriter *m_printWriter;
  MemoryManager &m_memoryManager;

  static NamespaceFunctionTablesType *s_externalFunctions;
};

} // namespace kestro
