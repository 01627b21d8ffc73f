/*
 * Makes the string functions callable under the EXSLT strings namespace, in one environment or for
 * the whole process. The install and uninstall methods pass the same static table to base class
 * helpers. The manager given to the global methods goes to those helpers and plays no part in
 * building the function objects in the table.
 */
#include "kestro/extensions/KestroEXSLTStringFunctionsInstaller.hpp"

#include "kestro/extensions/KestroEXSLTFunctionAlign.hpp"
#include "kestro/extensions/KestroEXSLTFunctionConcat.hpp"
#include "kestro/extensions/KestroEXSLTFunctionDecodeURI.hpp"
#include "kestro/extensions/KestroEXSLTFunctionEncodeURI.hpp"
#include "kestro/extensions/KestroEXSLTFunctionPadding.hpp"
#include "kestro/extensions/KestroEXSLTFunctionReplace.hpp"
#include "kestro/extensions/KestroEXSLTFunctionSplit.hpp"
#include "kestro/extensions/KestroEXSLTFunctionTokenize.hpp"
#include "kestro/extensions/KestroExtensionNamespaces.hpp"

namespace kestro {

const KestroExtensionsInstaller::FunctionTableEntry *
KestroEXSLTStringFunctionsInstaller::getFunctionTable() {
  static const KestroEXSLTFunctionAlign s_align;
  static const KestroEXSLTFunctionConcat s_concat;
  // Built with its constructor's default argument, so it receives whatever
  // KestroMemMgrs::getDefault() gives when the table is first asked for; that manager has to be
  // usable by then.
  static const KestroEXSLTFunctionPadding s_padding;
  static const KestroEXSLTFunctionEncodeURI s_encodeURI;
  static const KestroEXSLTFunctionDecodeURI s_decodeURI;
  static const KestroEXSLTFunctionReplace s_replace;
  static const KestroEXSLTFunctionSplit s_split;
  static const KestroEXSLTFunctionTokenize s_tokenize;
  // The null pair is the only end mark, so new rows go before it. The names are the XPath
  // spellings, so s_encodeURI is listed as encode-uri.
  static const FunctionTableEntry s_table[] = {
      {u"align", &s_align},          {u"concat", &s_concat},        {u"padding", &s_padding},
      {u"encode-uri", &s_encodeURI}, {u"decode-uri", &s_decodeURI}, {u"replace", &s_replace},
      {u"split", &s_split},          {u"tokenize", &s_tokenize},    {nullptr, nullptr},
  };
  return s_table;
}

void KestroEXSLTStringFunctionsInstaller::installLocal(XPathEnvSupportDefault &envSupport) {
  doInstallLocal(KestroExtensionNamespaces::s_exsltStringsNamespace, getFunctionTable(),
                 envSupport);
}

void KestroEXSLTStringFunctionsInstaller::installGlobal(MemoryManager &manager) {
  doInstallGlobal(manager, KestroExtensionNamespaces::s_exsltStringsNamespace, getFunctionTable());
}

void KestroEXSLTStringFunctionsInstaller::uninstallLocal(XPathEnvSupportDefault &envSupport) {
  doUninstallLocal(KestroExtensionNamespaces::s_exsltStringsNamespace, getFunctionTable(),
                   envSupport);
}

void KestroEXSLTStringFunctionsInstaller::uninstallGlobal(MemoryManager &manager) {
  doUninstallGlobal(manager, KestroExtensionNamespaces::s_exsltStringsNamespace,
                    getFunctionTable());
}

} // namespace kestro
