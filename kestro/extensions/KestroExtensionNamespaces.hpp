// The namespaces of the extension functions the library itself provides.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"

namespace kestro {

/// The namespace URIs under which the library installs its own extension functions
/// and the EXSLT modules, for the installers and for the stylesheet reader, which
/// needs to tell the library's own extension namespaces from unknown ones. The texts
/// are fixed for the life of the library: stylesheets name them.
///
/// The EXSLT functions namespace (`func:function`, `func:result`) is listed because
/// the reader has to recognise it; its elements are the engine's business, and no
/// function is installed under it here.
class KestroExtensionNamespaces {
public:
  /// The library's own extension functions: "http://kestro.dev/kestro".
  static const KestroDOMChar s_kestroNamespace[];
  static const KestroDOMString::size_type s_kestroNamespaceLength;

  /// "http://exslt.org/common"
  static const KestroDOMChar s_exsltCommonNamespace[];
  static const KestroDOMString::size_type s_exsltCommonNamespaceLength;
  /// "http://exslt.org/math"
  static const KestroDOMChar s_exsltMathNamespace[];
  static const KestroDOMString::size_type s_exsltMathNamespaceLength;
  /// "http://exslt.org/sets"
  static const KestroDOMChar s_exsltSetsNamespace[];
  static const KestroDOMString::size_type s_exsltSetsNamespaceLength;
  /// "http://exslt.org/strings"
  static const KestroDOMChar s_exsltStringsNamespace[];
  static const KestroDOMString::size_type s_exsltStringsNamespaceLength;
  /// "http://exslt.org/dynamic"
  static const KestroDOMChar s_exsltDynamicNamespace[];
  static const KestroDOMString::size_type s_exsltDynamicNamespaceLength;
  /// "http://exslt.org/dates-and-times"
  static const KestroDOMChar s_exsltDateTimeNamespace[];
  static const KestroDOMString::size_type s_exsltDateTimeNamespaceLength;
  /// "http://exslt.org/functions" (elements only, see above)
  static const KestroDOMChar s_exsltFunctionsNamespace[];
  static const KestroDOMString::size_type s_exsltFunctionsNamespaceLength;

  /// True for the library's own namespace.
  static bool isKestroNamespace(const KestroDOMString &uri);
  /// True for one of the EXSLT namespaces above, the functions namespace included.
  static bool isEXSLTNamespace(const KestroDOMString &uri);
  /// True for any namespace above: a namespace whose functions (or, for the EXSLT
  /// functions namespace, elements) the library knows without a host installing them.
  static bool isBuiltInNamespace(const KestroDOMString &uri) {
    return isKestroNamespace(uri) || isEXSLTNamespace(uri);
  }
};

} // namespace kestro
