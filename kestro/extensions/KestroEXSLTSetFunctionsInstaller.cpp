/*
 * Registers the node-set functions under the EXSLT sets namespace and removes them again. The
 * install and uninstall methods pass one shared table to the base class helpers; the local pair
 * works on the given environment, while the global pair takes a memory manager instead. No state
 * is kept here beyond that table and the function objects it points to.
 */
#include "kestro/extensions/KestroEXSLTSetFunctionsInstaller.hpp"

#include "kestro/extensions/KestroEXSLTFunctionDifference.hpp"
#include "kestro/extensions/KestroEXSLTFunctionDistinct.hpp"
#include "kestro/extensions/KestroEXSLTFunctionHasSameNode.hpp"
#include "kestro/extensions/KestroEXSLTFunctionIntersection.hpp"
#include "kestro/extensions/KestroEXSLTFunctionLeading.hpp"
#include "kestro/extensions/KestroEXSLTFunctionTrailing.hpp"
#include "kestro/extensions/KestroExtensionNamespaces.hpp"

namespace kestro {

// The table holds addresses, so the objects have to be static as well; they are made on the first
// call and reused.
const KestroExtensionsInstaller::FunctionTableEntry *
KestroEXSLTSetFunctionsInstaller::getFunctionTable() {
  static const KestroEXSLTFunctionDifference s_difference;
  static const KestroEXSLTFunctionDistinct s_distinct;
  static const KestroEXSLTFunctionHasSameNode s_hasSameNode;
  static const KestroEXSLTFunctionIntersection s_intersection;
  static const KestroEXSLTFunctionLeading s_leading;
  static const KestroEXSLTFunctionTrailing s_trailing;
  // The strings are the names as an expression writes them, hence the hyphens in has-same-node.
  // The null row ends the table and must stay last, since no count is returned.
  static const FunctionTableEntry s_table[] = {
      {u"difference", &s_difference},
      {u"distinct", &s_distinct},
      {u"has-same-node", &s_hasSameNode},
      {u"intersection", &s_intersection},
      {u"leading", &s_leading},
      {u"trailing", &s_trailing},
      {nullptr, nullptr},
  };
  return s_table;
}

void KestroEXSLTSetFunctionsInstaller::installLocal(XPathEnvSupportDefault &envSupport) {
  doInstallLocal(KestroExtensionNamespaces::s_exsltSetsNamespace, getFunctionTable(), envSupport);
}

void KestroEXSLTSetFunctionsInstaller::installGlobal(MemoryManager &manager) {
  doInstallGlobal(manager, KestroExtensionNamespaces::s_exsltSetsNamespace, getFunctionTable());
}

void KestroEXSLTSetFunctionsInstaller::uninstallLocal(XPathEnvSupportDefault &envSupport) {
  doUninstallLocal(KestroExtensionNamespaces::s_exsltSetsNamespace, getFunctionTable(), envSupport);
}

void KestroEXSLTSetFunctionsInstaller::uninstallGlobal(MemoryManager &manager) {
  doUninstallGlobal(manager, KestroExtensionNamespaces::s_exsltSetsNamespace, getFunctionTable());
}

} // namespace kestro
