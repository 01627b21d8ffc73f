/*
 * Binds the EXSLT common functions node-set and object-type to their namespace, either in one
 * XPath environment or globally. All four install and uninstall methods pass the same namespace
 * and the same static table to the base class helpers, so a removal names exactly what the
 * installation named.
 */
#include "kestro/extensions/KestroEXSLTCommonFunctionsInstaller.hpp"

#include "kestro/extensions/KestroEXSLTFunctionNodeSet.hpp"
#include "kestro/extensions/KestroEXSLTFunctionObjectType.hpp"
#include "kestro/extensions/KestroExtensionNamespaces.hpp"

namespace kestro {

const KestroExtensionsInstaller::FunctionTableEntry *
KestroEXSLTCommonFunctionsInstaller::getFunctionTable() {
  static const KestroEXSLTFunctionNodeSet s_nodeSet;
  static const KestroEXSLTFunctionObjectType s_objectType;
  // The entries hold the addresses of the function objects above, so those are static too and stay
  // in place until the program exits. The pair of nulls ends the table, since no count is passed
  // along with it.
  static const FunctionTableEntry s_table[] = {
      {u"node-set", &s_nodeSet},
      {u"object-type", &s_objectType},
      {nullptr, nullptr},
  };
  return s_table;
}

void KestroEXSLTCommonFunctionsInstaller::installLocal(XPathEnvSupportDefault &envSupport) {
  doInstallLocal(KestroExtensionNamespaces::s_exsltCommonNamespace, getFunctionTable(), envSupport);
}

void KestroEXSLTCommonFunctionsInstaller::installGlobal(MemoryManager &manager) {
  doInstallGlobal(manager, KestroExtensionNamespaces::s_exsltCommonNamespace, getFunctionTable());
}

void KestroEXSLTCommonFunctionsInstaller::uninstallLocal(XPathEnvSupportDefault &envSupport) {
  doUninstallLocal(KestroExtensionNamespaces::s_exsltCommonNamespace, getFunctionTable(),
                   envSupport);
}

void KestroEXSLTCommonFunctionsInstaller::uninstallGlobal(MemoryManager &manager) {
  doUninstallGlobal(manager, KestroExtensionNamespaces::s_exsltCommonNamespace, getFunctionTable());
}

} // namespace kestro
