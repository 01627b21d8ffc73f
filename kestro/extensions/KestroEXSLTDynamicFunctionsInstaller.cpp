/*
 * Registers the EXSLT evaluate function under the dynamic namespace and takes it away again,
 * locally in one XPath environment or globally. The base class helpers receive the namespace and
 * table on each call; the methods here keep no state of their own beyond the statics in the table
 * getter.
 */
#include "kestro/extensions/KestroEXSLTDynamicFunctionsInstaller.hpp"

#include "kestro/extensions/KestroEXSLTFunctionEvaluate.hpp"
#include "kestro/extensions/KestroExtensionNamespaces.hpp"

namespace kestro {

const KestroExtensionsInstaller::FunctionTableEntry *
KestroEXSLTDynamicFunctionsInstaller::getFunctionTable() {
  static const KestroEXSLTFunctionEvaluate s_evaluate;
  // Callers get a pointer to this array, so it cannot be an ordinary local. Its last entry must
  // remain the null pair, the only sign of where the table stops.
  static const FunctionTableEntry s_table[] = {
      {u"evaluate", &s_evaluate},
      {nullptr, nullptr},
  };
  return s_table;
}

void KestroEXSLTDynamicFunctionsInstaller::installLocal(XPathEnvSupportDefault &envSupport) {
  doInstallLocal(KestroExtensionNamespaces::s_exsltDynamicNamespace, getFunctionTable(),
                 envSupport);
}

void KestroEXSLTDynamicFunctionsInstaller::installGlobal(MemoryManager &manager) {
  doInstallGlobal(manager, KestroExtensionNamespaces::s_exsltDynamicNamespace, getFunctionTable());
}

void KestroEXSLTDynamicFunctionsInstaller::uninstallLocal(XPathEnvSupportDefault &envSupport) {
  doUninstallLocal(KestroExtensionNamespaces::s_exsltDynamicNamespace, getFunctionTable(),
                   envSupport);
}

void KestroEXSLTDynamicFunctionsInstaller::uninstallGlobal(MemoryManager &manager) {
  doUninstallGlobal(manager, KestroExtensionNamespaces::s_exsltDynamicNamespace,
                    getFunctionTable());
}

} // namespace kestro
