/*
 * Defines the extension namespace URIs as UTF-16 arrays, each with its length beside it, and tests
 * a given URI against them. Both tests go through sameText(), which takes a text and its length
 * separately, so an array and its length constant must be used as a pair. The lengths come from
 * the array types at compile time, so they follow when a text is edited and are ready before any
 * dynamic initialisation runs.
 */
#include "kestro/extensions/KestroExtensionNamespaces.hpp"

namespace kestro {

namespace {

template <std::size_t N> constexpr KestroDOMString::size_type lengthOf(const KestroDOMChar (&)[N]) {
  return N - 1;
}

// `length` must exclude the closing null, because it is compared against uri.length(), which does
// not count one.
bool sameText(const KestroDOMString &uri, const KestroDOMChar *text,
              KestroDOMString::size_type length) {
  return KestroDOMString::equals(uri.c_str(), uri.length(), text, length);
}

} // namespace

const KestroDOMChar KestroExtensionNamespaces::s_kestroNamespace[] = u"http://kestro.dev/kestro";
const KestroDOMString::size_type KestroExtensionNamespaces::s_kestroNamespaceLength =
    lengthOf(s_kestroNamespace);

const KestroDOMChar KestroExtensionNamespaces::s_exsltCommonNamespace[] =
    u"http://exslt.org/common";
const KestroDOMString::size_type KestroExtensionNamespaces::s_exsltCommonNamespaceLength =
    lengthOf(s_exsltCommonNamespace);
const KestroDOMChar KestroExtensionNamespaces::s_exsltMathNamespace[] = u"http://exslt.org/math";
const KestroDOMString::size_type KestroExtensionNamespaces::s_exsltMathNamespaceLength =
    lengthOf(s_exsltMathNamespace);
const KestroDOMChar KestroExtensionNamespaces::s_exsltSetsNamespace[] = u"http://exslt.org/sets";
const KestroDOMString::size_type KestroExtensionNamespaces::s_exsltSetsNamespaceLength =
    lengthOf(s_exsltSetsNamespace);
const KestroDOMChar KestroExtensionNamespaces::s_exsltStringsNamespace[] =
    u"http://exslt.org/strings";
const KestroDOMString::size_type KestroExtensionNamespaces::s_exsltStringsNamespaceLength =
    lengthOf(s_exsltStringsNamespace);
const KestroDOMChar KestroExtensionNamespaces::s_exsltDynamicNamespace[] =
    u"http://exslt.org/dynamic";
const KestroDOMString::size_type KestroExtensionNamespaces::s_exsltDynamicNamespaceLength =
    lengthOf(s_exsltDynamicNamespace);
const KestroDOMChar KestroExtensionNamespaces::s_exsltDateTimeNamespace[] =
    u"http://exslt.org/dates-and-times";
const KestroDOMString::size_type KestroExtensionNamespaces::s_exsltDateTimeNamespaceLength =
    lengthOf(s_exsltDateTimeNamespace);
const KestroDOMChar KestroExtensionNamespaces::s_exsltFunctionsNamespace[] =
    u"http://exslt.org/functions";
const KestroDOMString::size_type KestroExtensionNamespaces::s_exsltFunctionsNamespaceLength =
    lengthOf(s_exsltFunctionsNamespace);

bool KestroExtensionNamespaces::isKestroNamespace(const KestroDOMString &uri) {
  return sameText(uri, s_kestroNamespace, s_kestroNamespaceLength);
}

// Tries the texts in turn and stops at the first match, so an unknown URI costs seven comparisons.
// An EXSLT namespace added to the class must be added here too, or isBuiltInNamespace() will not
// report it.
bool KestroExtensionNamespaces::isEXSLTNamespace(const KestroDOMString &uri) {
  return sameText(uri, s_exsltCommonNamespace, s_exsltCommonNamespaceLength) ||
         sameText(uri, s_exsltMathNamespace, s_exsltMathNamespaceLength) ||
         sameText(uri, s_exsltSetsNamespace, s_exsltSetsNamespaceLength) ||
         sameText(uri, s_exsltStringsNamespace, s_exsltStringsNamespaceLength) ||
         sameText(uri, s_exsltDynamicNamespace, s_exsltDynamicNamespaceLength) ||
         sameText(uri, s_exsltDateTimeNamespace, s_exsltDateTimeNamespaceLength) ||
         sameText(uri, s_exsltFunctionsNamespace, s_exsltFunctionsNamespaceLength);
}

} // namespace kestro
