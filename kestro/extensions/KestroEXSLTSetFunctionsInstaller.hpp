// Installs the EXSLT sets module.
#pragma once

#include "kestro/extensions/KestroExtensionsInstaller.hpp"

namespace kestro {

/// The EXSLT sets functions under their EXSLT namespace, installed into one
/// environment or process-wide, as KestroExtensionsInstaller does for the library's
/// own functions.
class KestroEXSLTSetFunctionsInstaller : public KestroExtensionsInstaller {
public:
  static void installLocal(XPathEnvSupportDefault &envSupport);
  static void installGlobal(MemoryManager &manager = KestroMemMgrs::getDefault());
  static void uninstallLocal(XPathEnvSupportDefault &envSupport);
  static void uninstallGlobal(MemoryManager &manager = KestroMemMgrs::getDefault());

  /// The module's table, in table order.
  static const FunctionTableEntry *getFunctionTable();
};

} // namespace kestro
