// Puts tables of extension functions into the environment's function tables.
#pragma once

#include "kestro/foundation/KestroDOMChar.hpp"
#include "kestro/foundation/KestroMemMgrs.hpp"

namespace kestro {

class Function;
class XPathEnvSupportDefault;

/// Installs the library's own extension functions (the namespace
/// KestroExtensionNamespaces::s_kestroNamespace) into one environment (local) or into
/// the process-wide table every environment consults (global), and removes them
/// again. The EXSLT installers derive from it and use the same building blocks over
/// their own tables.
///
/// The tables hold static function objects that live for the whole process; the
/// environment tables keep clones of them. Global installation changes a table every
/// transform reads: run it while no transform runs (the facade does it at start-up).
class KestroExtensionsInstaller {
public:
  /// One entry of a module's table; a table ends with an entry whose name is null.
  struct FunctionTableEntry {
    const KestroDOMChar *m_functionName;
    const Function *m_function;
  };

  static void installLocal(XPathEnvSupportDefault &envSupport);
  static void installGlobal(MemoryManager &manager = KestroMemMgrs::getDefault());
  static void uninstallLocal(XPathEnvSupportDefault &envSupport);
  static void uninstallGlobal(MemoryManager &manager = KestroMemMgrs::getDefault());

  /// The library's table, in table order; for hosts and tests that walk it.
  static const FunctionTableEntry *getFunctionTable();

protected:
  static void doInstallLocal(const KestroDOMChar *theNamespace, const FunctionTableEntry *table,
                             XPathEnvSupportDefault &envSupport);
  static void doInstallGlobal(MemoryManager &manager, const KestroDOMChar *theNamespace,
                              const FunctionTableEntry *table);
  static void doUninstallLocal(const KestroDOMChar *theNamespace, const FunctionTableEntry *table,
                               XPathEnvSupportDefault &envSupport);
  static void doUninstallGlobal(MemoryManager &manager, const KestroDOMChar *theNamespace,
                                const FunctionTableEntry *table);
};

} // namespace kestro
