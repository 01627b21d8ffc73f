/*
 * Registers the library's own functions with an XPath environment, or with the table shared by all
 * of them, and takes them out again. The four public methods pair the library's namespace with
 * getFunctionTable() and pass both to the matching protected method, which walks the table and
 * makes one environment call per entry. Since install and uninstall read the same table, what one
 * adds under a name the other removes under that name.
 */
#include "kestro/extensions/KestroExtensionsInstaller.hpp"

#include "kestro/extensions/FunctionDifference.hpp"
#include "kestro/extensions/FunctionDistinct.hpp"
#include "kestro/extensions/FunctionEvaluate.hpp"
#include "kestro/extensions/FunctionHasSameNodes.hpp"
#include "kestro/extensions/FunctionIntersection.hpp"
#include "kestro/extensions/FunctionNodeSet.hpp"
#include "kestro/extensions/KestroExtensionNamespaces.hpp"
#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/xpath/XPathEnvSupportDefault.hpp"

namespace kestro {

// Returns the same array on each call. The language makes the first initialisation of these local
// statics safe against concurrent callers.
const KestroExtensionsInstaller::FunctionTableEntry *KestroExtensionsInstaller::getFunctionTable() {
  // Built on first use, so no function object depends on the order in which the
  // library's statics come to life.
  static const FunctionDifference s_difference;
  static const FunctionDistinct s_distinct;
  static const FunctionEvaluate s_evaluate;
  static const FunctionHasSameNodes s_hasSameNodes;
  static const FunctionIntersection s_intersection;
  static const FunctionNodeSet s_nodeSet(true);
  // Two names, "nodeset" and "node-set", share one function object, so seven names are served by
  // six objects. The null pair must stay last, because the loops below have no count and stop only
  // at a null name.
  static const FunctionTableEntry s_table[] = {
      {u"difference", &s_difference},     {u"distinct", &s_distinct},
      {u"evaluate", &s_evaluate},         {u"hasSameNodes", &s_hasSameNodes},
      {u"intersection", &s_intersection}, {u"nodeset", &s_nodeSet},
      {u"node-set", &s_nodeSet},          {nullptr, nullptr},
  };
  return s_table;
}

void KestroExtensionsInstaller::installLocal(XPathEnvSupportDefault &envSupport) {
  doInstallLocal(KestroExtensionNamespaces::s_kestroNamespace, getFunctionTable(), envSupport);
}

void KestroExtensionsInstaller::installGlobal(MemoryManager &manager) {
  doInstallGlobal(manager, KestroExtensionNamespaces::s_kestroNamespace, getFunctionTable());
}

void KestroExtensionsInstaller::uninstallLocal(XPathEnvSupportDefault &envSupport) {
  doUninstallLocal(KestroExtensionNamespaces::s_kestroNamespace, getFunctionTable(), envSupport);
}

void KestroExtensionsInstaller::uninstallGlobal(MemoryManager &manager) {
  doUninstallGlobal(manager, KestroExtensionNamespaces::s_kestroNamespace, getFunctionTable());
}

// The table needs its null-named end entry, and each entry before it needs a non-null function,
// since the pointer is dereferenced without a test. An empty table, holding just the end entry,
// installs nothing.
void KestroExtensionsInstaller::doInstallLocal(const KestroDOMChar *theNamespace,
                                               const FunctionTableEntry *table,
                                               XPathEnvSupportDefault &envSupport) {
  MemoryManager &manager = envSupport.getMemoryManager();
  const KestroDOMString space(theNamespace, manager);
  // One string is reused for all the names, so each pass overwrites the last name instead of
  // building a new string.
  KestroDOMString name(manager);
  for (const FunctionTableEntry *entry = table; entry->m_functionName != nullptr; ++entry) {
    name.assign(entry->m_functionName);
    envSupport.installExternalFunctionLocal(space, name, *entry->m_function);
  }
}

// There is no environment to ask for a memory manager here, so the caller supplies one; in this
// method it serves only the two temporary strings.
void KestroExtensionsInstaller::doInstallGlobal(MemoryManager &manager,
                                                const KestroDOMChar *theNamespace,
                                                const FunctionTableEntry *table) {
  const KestroDOMString space(theNamespace, manager);
  KestroDOMString name(manager);
  for (const FunctionTableEntry *entry = table; entry->m_functionName != nullptr; ++entry) {
    name.assign(entry->m_functionName);
    XPathEnvSupportDefault::installExternalFunctionGlobal(space, name, *entry->m_function);
  }
}

// Removal goes by namespace and name alone; the table's function pointers are not read. An alias
// is a separate entry, so "nodeset" and "node-set" are each removed by their own call.
void KestroExtensionsInstaller::doUninstallLocal(const KestroDOMChar *theNamespace,
                                                 const FunctionTableEntry *table,
                                                 XPathEnvSupportDefault &envSupport) {
  MemoryManager &manager = envSupport.getMemoryManager();
  const KestroDOMString space(theNamespace, manager);
  KestroDOMString name(manager);
  for (const FunctionTableEntry *entry = table; entry->m_functionName != nullptr; ++entry) {
    name.assign(entry->m_functionName);
    envSupport.uninstallExternalFunctionLocal(space, name);
  }
}

// Mirrors doInstallGlobal(), and must be given the same namespace and table to undo it.
void KestroExtensionsInstaller::doUninstallGlobal(MemoryManager &manager,
                                                  const KestroDOMChar *theNamespace,
                                                  const FunctionTableEntry *table) {
  const KestroDOMString space(theNamespace, manager);
  KestroDOMString name(manager);
  for (const FunctionTableEntry *entry = table; entry->m_functionName != nullptr; ++entry) {
    name.assign(entry->m_functionName);
    XPathEnvSupportDefault::uninstallExternalFunctionGlobal(space, name);
  }
}

} // namespace kestro
