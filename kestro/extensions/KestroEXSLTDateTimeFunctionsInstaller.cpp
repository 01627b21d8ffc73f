/*
 * Makes the EXSLT date-time function known under the dates-and-times namespace, for a single XPath
 * environment or for the whole process. Installing and uninstalling both go through one shared
 * table, and the base class helpers do the actual work on it.
 */
#include "kestro/extensions/KestroEXSLTDateTimeFunctionsInstaller.hpp"

#include "kestro/extensions/KestroEXSLTFunctionDateTime.hpp"
#include "kestro/extensions/KestroExtensionNamespaces.hpp"

namespace kestro {

const KestroExtensionsInstaller::FunctionTableEntry *
KestroEXSLTDateTimeFunctionsInstaller::getFunctionTable() {
  // Built on the first call and kept until the program exits, because the table below stores its
  // address. A function added here needs its own static object and an entry before the null pair
  // that ends the table.
  static const KestroEXSLTFunctionDateTime s_dateTime;
  static const FunctionTableEntry s_table[] = {
      {u"date-time", &s_dateTime},
      {nullptr, nullptr},
  };
  return s_table;
}

void KestroEXSLTDateTimeFunctionsInstaller::installLocal(XPathEnvSupportDefault &envSupport) {
  doInstallLocal(KestroExtensionNamespaces::s_exsltDateTimeNamespace, getFunctionTable(),
                 envSupport);
}

void KestroEXSLTDateTimeFunctionsInstaller::installGlobal(MemoryManager &manager) {
  doInstallGlobal(manager, KestroExtensionNamespaces::s_exsltDateTimeNamespace, getFunctionTable());
}

void KestroEXSLTDateTimeFunctionsInstaller::uninstallLocal(XPathEnvSupportDefault &envSupport) {
  doUninstallLocal(KestroExtensionNamespaces::s_exsltDateTimeNamespace, getFunctionTable(),
                   envSupport);
}

void KestroEXSLTDateTimeFunctionsInstaller::uninstallGlobal(MemoryManager &manager) {
  doUninstallGlobal(manager, KestroExtensionNamespaces::s_exsltDateTimeNamespace,
                    getFunctionTable());
}

} // namespace kestro
