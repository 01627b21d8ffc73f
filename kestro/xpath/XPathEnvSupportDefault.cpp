/*
 * Keeps what a stand-alone evaluation needs from outside: documents by URI, extension functions
 * and a place to print problems. Functions sit in two-level tables, namespace then name, one per
 * environment and one shared by the process; a call looks in the local table first and falls back
 * to the shared one. Both kinds of table go through updateFunctionTable and destroyTable, which
 * own the stored clones. The shared table exists only between initialize() and terminate(), and
 * the code that uses it checks for null first. Documents are merely recorded, not owned.
 */
#include "kestro/xpath/XPathEnvSupportDefault.hpp"

#include "kestro/foundation/KestroDOMStringPool.hpp"
#include "kestro/foundation/KestroXPathException.hpp"
#include "kestro/serializer/PrintWriter.hpp"
#include "kestro/xpath/Function.hpp"
#include "kestro/xpath/XObject.hpp"
#include "kestro/xpath/XPath.hpp"
#include "kestro/xpath/XPathExceptionFunctionNotAvailable.hpp"

namespace kestro {

// Null means there is no shared table: global installs then do nothing and lookups see local
// functions only.
XPathEnvSupportDefault::NamespaceFunctionTablesType *XPathEnvSupportDefault::s_externalFunctions =
    nullptr;

namespace {

// The manager that supplied the shared table's storage, kept apart because the table cannot be
// asked for it once its destructor has run.
MemoryManager *s_globalTableManager = nullptr;

} // namespace

XPathEnvSupportDefault::XPathEnvSupportDefault(MemoryManager &manager)
    : m_sourceDocs(manager), m_externalFunctions(manager), m_printWriter(nullptr),
      m_memoryManager(manager) {}

// The map holds plain pointers, so the local clones must be destroyed explicitly. Recorded
// documents and the shared table are left alone.
XPathEnvSupportDefault::~XPathEnvSupportDefault() { destroyTable(m_externalFunctions); }

// A repeated call keeps the existing table and its first manager, ignoring the new argument. After
// terminate() the table can be created afresh.
void XPathEnvSupportDefault::initialize(MemoryManager &manager) {
  if (s_externalFunctions != nullptr) {
    return;
  }
  void *storage = manager.allocate(sizeof(NamespaceFunctionTablesType));
  try {
    s_externalFunctions = new (storage) NamespaceFunctionTablesType(manager);
  } catch (...) {
    manager.deallocate(storage);
    throw;
  }
  // Set only once construction has succeeded, so the two static pointers are either both set or
  // both null.
  s_globalTableManager = &manager;
}

void XPathEnvSupportDefault::terminate() {
  if (s_externalFunctions == nullptr) {
    return;
  }
  // The order matters: the clones are reached through the table, the table must be destroyed
  // before its storage goes back, and the manager pointer is needed until then.
  destroyTable(*s_externalFunctions);
  s_externalFunctions->~NamespaceFunctionTablesType();
  s_globalTableManager->deallocate(s_externalFunctions);
  s_externalFunctions = nullptr;
  s_globalTableManager = nullptr;
}

// Clones are released with the table's own manager, the one updateFunctionTable cloned them with.
// Clearing afterwards leaves no pointers to destroyed functions.
void XPathEnvSupportDefault::destroyTable(NamespaceFunctionTablesType &table) {
  MemoryManager &manager = table.getMemoryManager();
  for (auto &space : table) {
    for (auto &entry : space.second) {
      Function::destroy(entry.second, manager);
    }
  }
  table.clear();
}

// Installs a clone of the function, or removes the entry when it is null. Removing something that
// is not there does nothing. Removing a namespace's last function leaves its empty inner table
// behind, which findFunction treats as not found.
void XPathEnvSupportDefault::updateFunctionTable(NamespaceFunctionTablesType &table,
                                                 const KestroDOMString &theNamespace,
                                                 const KestroDOMString &functionName,
                                                 const Function *function) {
  MemoryManager &manager = table.getMemoryManager();
  auto space = table.find(theNamespace);
  if (function == nullptr) {
    if (space == table.end()) {
      return;
    }
    FunctionTableInnerType &inner = space->second;
    const auto entry = inner.find(functionName);
    if (entry != inner.end()) {
      // The pointer is saved first, since the iterator is no use after the erase.
      const Function *const old = entry->second;
      inner.erase(entry);
      Function::destroy(old, manager);
    }
    return;
  }
  // Clone before touching the table, so a failed clone leaves it as it was.
  const Function *const copy = function->clone(manager);
  if (copy == nullptr) {
    throw KestroXPathException(
        KestroDOMString("Out of memory cloning an extension function", manager), manager);
  }
  try {
    if (space == table.end()) {
      // If a later insert fails, this new inner table stays behind empty, which lookups answer
      // with null.
      space = table.insert(theNamespace, FunctionTableInnerType(manager)).first;
    }
    FunctionTableInnerType &inner = space->second;
    const auto entry = inner.find(functionName);
    if (entry != inner.end()) {
      const Function *const old = entry->second;
      // The slot takes the new clone before the old one is destroyed, so the table does not point
      // to a dead function. As cloning came earlier still, reinstalling the very function stored
      // here also works.
      entry->second = copy;
      Function::destroy(old, manager);
    } else {
      inner.insert(functionName, copy);
    }
  } catch (...) {
    // The clone did not make it into the table, so nothing else would release it.
    Function::destroy(copy, manager);
    throw;
  }
}

void XPathEnvSupportDefault::installExternalFunctionGlobal(const KestroDOMString &theNamespace,
                                                           const KestroDOMString &functionName,
                                                           const Function &function) {
  if (s_externalFunctions != nullptr) {
    updateFunctionTable(*s_externalFunctions, theNamespace, functionName, &function);
  }
}

void XPathEnvSupportDefault::uninstallExternalFunctionGlobal(const KestroDOMString &theNamespace,
                                                             const KestroDOMString &functionName) {
  if (s_externalFunctions != nullptr) {
    updateFunctionTable(*s_externalFunctions, theNamespace, functionName, nullptr);
  }
}

void XPathEnvSupportDefault::installExternalFunctionLocal(const KestroDOMString &theNamespace,
                                                          const KestroDOMString &functionName,
                                                          const Function &function) {
  updateFunctionTable(m_externalFunctions, theNamespace, functionName, &function);
}

void XPathEnvSupportDefault::uninstallExternalFunctionLocal(const KestroDOMString &theNamespace,
                                                            const KestroDOMString &functionName) {
  updateFunctionTable(m_externalFunctions, theNamespace, functionName, nullptr);
}

// Without a writer the report is skipped, but an error still throws; warnings and messages then
// pass silently.
void XPathEnvSupportDefault::problem(eSource source, eClassification classification,
                                     const KestroDOMString &message, const KestroNode *sourceNode) {
  if (m_printWriter != nullptr) {
    defaultFormat(*m_printWriter, source, classification, message, sourceNode);
  }
  if (classification == eERROR) {
    throw KestroXPathException(message, m_memoryManager);
  }
}

void XPathEnvSupportDefault::problem(eSource source, eClassification classification,
                                     const KestroDOMString &message, const Locator *locator,
                                     const KestroNode *sourceNode) {
  if (m_printWriter != nullptr) {
    defaultFormat(*m_printWriter, source, classification, message, locator, sourceNode);
  }
  if (classification == eERROR) {
    throw KestroXPathException(message, m_memoryManager, locator);
  }
}

// Ignores its arguments and reports no problem; callers have to handle the null themselves.
KestroDocument *XPathEnvSupportDefault::parseXML(MemoryManager &, const KestroDOMString &,
                                                 const KestroDOMString &, ErrorHandler *) {
  return nullptr;
}

// Null means the URI is unknown, or that null was recorded for it.
KestroDocument *XPathEnvSupportDefault::getSourceDocument(const KestroDOMString &uri) const {
  const auto entry = m_sourceDocs.find(uri);
  return entry == m_sourceDocs.end() ? nullptr : entry->second;
}

// Recording a URI again replaces the pointer without destroying the earlier document.
void XPathEnvSupportDefault::setSourceDocument(const KestroDOMString &uri,
                                               KestroDocument *document) {
  const auto entry = m_sourceDocs.find(uri);
  if (entry != m_sourceDocs.end()) {
    entry->second = document;
  } else {
    m_sourceDocs.insert(uri, document);
  }
}

// Searches the values one by one, so the cost grows with the number of documents. A document
// recorded under two URIs gives whichever comes first in the table's iteration. The result refers
// to a key in the table, so it must not be used after reset(); an unknown document gives the
// shared empty string.
const KestroDOMString &
XPathEnvSupportDefault::findURIFromDoc(const KestroDocument *document) const {
  for (const auto &entry : m_sourceDocs) {
    if (entry.second == document) {
      return entry.first;
    }
  }
  return KestroDOMStringPool::getEmptyString();
}

bool XPathEnvSupportDefault::elementAvailable(const KestroDOMString &,
                                              const KestroDOMString &) const {
  return false;
}

const Function *XPathEnvSupportDefault::findFunction(const KestroDOMString &theNamespace,
                                                     const KestroDOMString &functionName,
                                                     const NamespaceFunctionTablesType &table) {
  const auto space = table.find(theNamespace);
  if (space == table.end()) {
    return nullptr;
  }
  const auto entry = space->second.find(functionName);
  return entry == space->second.end() ? nullptr : entry->second;
}

bool XPathEnvSupportDefault::functionAvailable(const KestroDOMString &theNamespace,
                                               const KestroDOMString &functionName) const {
  // A name without a namespace is looked up among XPath's installed functions, not in the
  // extension tables.
  if (theNamespace.empty()) {
    return XPath::isInstalledFunction(functionName);
  }
  return findFunction(theNamespace, functionName, m_externalFunctions) != nullptr ||
         (s_externalFunctions != nullptr &&
          findFunction(theNamespace, functionName, *s_externalFunctions) != nullptr);
}

XObjectPtr XPathEnvSupportDefault::extFunction(XPathExecutionContext &executionContext,
                                               const KestroDOMString &theNamespace,
                                               const KestroDOMString &functionName,
                                               KestroNode *context,
                                               const XObjectArgVectorType &args,
                                               const Locator *locator) const {
  // The local table is asked first, so a local function hides a global one with the same namespace
  // and name.
  const Function *function = findFunction(theNamespace, functionName, m_externalFunctions);
  if (function == nullptr && s_externalFunctions != nullptr) {
    function = findFunction(theNamespace, functionName, *s_externalFunctions);
  }
  if (function != nullptr) {
    return function->execute(executionContext, context, args, locator);
  }
  // The name reported joins both parts with a colon: namespace urn:a and function f give urn:a:f,
  // while an empty namespace gives just f.
  KestroDOMString name(m_memoryManager);
  if (!theNamespace.empty()) {
    name.append(theNamespace);
    name.push_back(u':');
  }
  name.append(functionName);
  KestroDOMString message(m_memoryManager);
  throw XPathExceptionFunctionNotAvailable(name, message, locator);
}

// Forgets the recorded documents without destroying them; local functions and the print writer
// stay in place for the next evaluation.
void XPathEnvSupportDefault::reset() { m_sourceDocs.clear(); }

} // namespace kestro
