// The element and attribute names of the stylesheet subsystem.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"

namespace kestro {

/// Shared name texts: XSLT attribute names and values, and the prefixed element names
/// used in messages. The texts are constant arrays, so they need no start-up; the
/// initialize/terminate pair is kept for the library's start and stop sequence.
class Constants {
public:
  // The start and stop pair takes part in the library's sequence only; reading a text does not
  // depend on having called it.
  static void initialize(MemoryManager &manager);
  static void terminate();

  // The arrays are declared without a bound, so code that sees only this header cannot apply
  // sizeof to them. Each one needs exactly one definition in a source file, and a name added here
  // without one fails at link time once it is used. Comparing two of them with == compares
  // addresses, not text; use KestroDOMString::equals for that.
  static const KestroDOMChar ATTRNAME_CASEORDER[];
  static const KestroDOMChar ATTRNAME_COUNT[];
  static const KestroDOMChar ATTRNAME_DATATYPE[];
  // The symbols of xsl:decimal-format are spread through this alphabetical list, from here to the
  // zero digit at its end.
  static const KestroDOMChar ATTRNAME_DECIMALSEPARATOR[];
  static const KestroDOMChar ATTRNAME_DEFAULT[];
  static const KestroDOMChar ATTRNAME_DIGIT[];
  static const KestroDOMChar ATTRNAME_DISABLE_OUTPUT_ESCAPING[];
  static const KestroDOMChar ATTRNAME_ELEMENTS[];
  static const KestroDOMChar ATTRNAME_EXCLUDE_RESULT_PREFIXES[];
  static const KestroDOMChar ATTRNAME_EXTENSIONELEMENTPREFIXES[];
  static const KestroDOMChar ATTRNAME_FORMAT[];
  static const KestroDOMChar ATTRNAME_FROM[];
  // XSLT uses this attribute on both xsl:decimal-format and xsl:number, while the grouping size
  // belongs to xsl:number alone.
  static const KestroDOMChar ATTRNAME_GROUPINGSEPARATOR[];
  static const KestroDOMChar ATTRNAME_GROUPINGSIZE[];
  static const KestroDOMChar ATTRNAME_HREF[];
  static const KestroDOMChar ATTRNAME_ID[];
  static const KestroDOMChar ATTRNAME_INFINITY[];
  static const KestroDOMChar ATTRNAME_LANG[];
  static const KestroDOMChar ATTRNAME_LETTERVALUE[];
  static const KestroDOMChar ATTRNAME_LEVEL[];
  static const KestroDOMChar ATTRNAME_MATCH[];
  static const KestroDOMChar ATTRNAME_MINUSSIGN[];
  static const KestroDOMChar ATTRNAME_MODE[];
  static const KestroDOMChar ATTRNAME_NAME[];
  static const KestroDOMChar ATTRNAME_NAMESPACE[];
  // XSLT spells this attribute NaN, and XML names are case-sensitive, so the mixed case matters in
  // the text and in comparisons.
  static const KestroDOMChar ATTRNAME_NAN[];
  static const KestroDOMChar ATTRNAME_ORDER[];
  // The names with OUTPUT in them, from here to the output version, cover the attributes of
  // xsl:output.
  static const KestroDOMChar ATTRNAME_OUTPUT_CDATA_SECTION_ELEMENTS[];
  static const KestroDOMChar ATTRNAME_OUTPUT_DOCTYPE_PUBLIC[];
  static const KestroDOMChar ATTRNAME_OUTPUT_DOCTYPE_SYSTEM[];
  static const KestroDOMChar ATTRNAME_OUTPUT_ENCODING[];
  static const KestroDOMChar ATTRNAME_OUTPUT_INDENT[];
  static const KestroDOMChar ATTRNAME_OUTPUT_MEDIATYPE[];
  static const KestroDOMChar ATTRNAME_OUTPUT_METHOD[];
  static const KestroDOMChar ATTRNAME_OUTPUT_OMITXMLDECL[];
  static const KestroDOMChar ATTRNAME_OUTPUT_STANDALONE[];
  // Kept apart from ATTRNAME_VERSION because XSLT has a version attribute on xsl:output and
  // another on the stylesheet element, with different meanings.
  static const KestroDOMChar ATTRNAME_OUTPUT_VERSION[];
  static const KestroDOMChar ATTRNAME_PATTERNSEPARATOR[];
  static const KestroDOMChar ATTRNAME_PERCENT[];
  static const KestroDOMChar ATTRNAME_PERMILLE[];
  static const KestroDOMChar ATTRNAME_PRIORITY[];
  static const KestroDOMChar ATTRNAME_RESULT_PREFIX[];
  static const KestroDOMChar ATTRNAME_SELECT[];
  static const KestroDOMChar ATTRNAME_STYLESHEET_PREFIX[];
  static const KestroDOMChar ATTRNAME_TERMINATE[];
  static const KestroDOMChar ATTRNAME_TEST[];
  static const KestroDOMChar ATTRNAME_USE[];
  static const KestroDOMChar ATTRNAME_USEATTRIBUTESETS[];
  static const KestroDOMChar ATTRNAME_VALUE[];
  static const KestroDOMChar ATTRNAME_VERSION[];
  static const KestroDOMChar ATTRNAME_XMLSPACE[];
  static const KestroDOMChar ATTRNAME_ZERODIGIT[];

  // Values are matched as whole words in XSLT, so a new value needs its own constant here as well
  // as handling where the attribute is read.
  static const KestroDOMChar ATTRVAL_CASEORDER_LOWER[];
  static const KestroDOMChar ATTRVAL_CASEORDER_UPPER[];
  static const KestroDOMChar ATTRVAL_DATATYPE_NUMBER[];
  static const KestroDOMChar ATTRVAL_DATATYPE_TEXT[];
  static const KestroDOMChar ATTRVAL_DEFAULT[];
  // Separate from ATTRVAL_DEFAULT: XSLT writes the default namespace as a reserved token in its
  // prefix attributes, because an empty prefix could not be listed there.
  static const KestroDOMChar ATTRVAL_DEFAULT_PREFIX[];
  static const KestroDOMChar ATTRVAL_NO[];
  static const KestroDOMChar ATTRVAL_ORDER_ASCENDING[];
  static const KestroDOMChar ATTRVAL_ORDER_DESCENDING[];
  // XSLT 1.0 defines these three output methods by plain name; other methods have to be given as
  // prefixed names.
  static const KestroDOMChar ATTRVAL_OUTPUT_METHOD_HTML[];
  static const KestroDOMChar ATTRVAL_OUTPUT_METHOD_TEXT[];
  static const KestroDOMChar ATTRVAL_OUTPUT_METHOD_XML[];
  static const KestroDOMChar ATTRVAL_PRESERVE[];
  static const KestroDOMChar ATTRVAL_YES[];

  // These texts carry a fixed prefix, which suits messages. They cannot identify an element in a
  // stylesheet, since an author may bind another prefix to the XSLT namespace; that takes the
  // namespace and the local name.
  static const KestroDOMChar ELEMNAME_APPLY_IMPORTS_WITH_PREFIX_STRING[];
  static const KestroDOMChar ELEMNAME_APPLY_TEMPLATES_WITH_PREFIX_STRING[];
  static const KestroDOMChar ELEMNAME_ATTRIBUTESET_WITH_PREFIX_STRING[];
  static const KestroDOMChar ELEMNAME_ATTRIBUTE_WITH_PREFIX_STRING[];
  static const KestroDOMChar ELEMNAME_CALLTEMPLATE_WITH_PREFIX_STRING[];
  static const KestroDOMChar ELEMNAME_CHOOSE_WITH_PREFIX_STRING[];
  static const KestroDOMChar ELEMNAME_COMMENT_WITH_PREFIX_STRING[];
  static const KestroDOMChar ELEMNAME_COPY_OF_WITH_PREFIX_STRING[];
  static const KestroDOMChar ELEMNAME_COPY_WITH_PREFIX_STRING[];
  static const KestroDOMChar ELEMNAME_DECIMALFORMAT_WITH_PREFIX_STRING[];
  static const KestroDOMChar ELEMNAME_ELEMENT_WITH_PREFIX_STRING[];
  static const KestroDOMChar ELEMNAME_FALLBACK_WITH_PREFIX_STRING[];
  static const KestroDOMChar ELEMNAME_FOREACH_WITH_PREFIX_STRING[];
  static const KestroDOMChar ELEMNAME_IF_WITH_PREFIX_STRING[];
  static const KestroDOMChar ELEMNAME_IMPORT_WITH_PREFIX_STRING[];
  static const KestroDOMChar ELEMNAME_INCLUDE_WITH_PREFIX_STRING[];
  static const KestroDOMChar ELEMNAME_KEY_WITH_PREFIX_STRING[];
  static const KestroDOMChar ELEMNAME_MESSAGE_WITH_PREFIX_STRING[];
  static const KestroDOMChar ELEMNAME_NAMESPACEALIAS_WITH_PREFIX_STRING[];
  static const KestroDOMChar ELEMNAME_NUMBER_WITH_PREFIX_STRING[];
  static const KestroDOMChar ELEMNAME_OTHERWISE_WITH_PREFIX_STRING[];
  static const KestroDOMChar ELEMNAME_OUTPUT_WITH_PREFIX_STRING[];
  static const KestroDOMChar ELEMNAME_PARAM_WITH_PREFIX_STRING[];
  static const KestroDOMChar ELEMNAME_PI_WITH_PREFIX_STRING[];
  static const KestroDOMChar ELEMNAME_PRESERVESPACE_WITH_PREFIX_STRING[];
  static const KestroDOMChar ELEMNAME_SORT_WITH_PREFIX_STRING[];
  static const KestroDOMChar ELEMNAME_STRIPSPACE_WITH_PREFIX_STRING[];
  // XSLT accepts transform as a synonym of stylesheet, but this list has no separate text for it,
  // so a message built from this constant names the stylesheet form.
  static const KestroDOMChar ELEMNAME_STYLESHEET_WITH_PREFIX_STRING[];
  static const KestroDOMChar ELEMNAME_TEMPLATE_WITH_PREFIX_STRING[];
  static const KestroDOMChar ELEMNAME_TEXT_WITH_PREFIX_STRING[];
  static const KestroDOMChar ELEMNAME_VALUEOF_WITH_PREFIX_STRING[];
  static const KestroDOMChar ELEMNAME_VARIABLE_WITH_PREFIX_STRING[];
  static const KestroDOMChar ELEMNAME_WHEN_WITH_PREFIX_STRING[];
  static const KestroDOMChar ELEMNAME_WITHPARAM_WITH_PREFIX_STRING[];

  /// Space, tab, line feed and carriage return: the separators of list attributes.
  static const KestroDOMChar DEFAULT_WHITESPACE_SEPARATOR_STRING[];
  // Unlike the element names above, this identifier does not announce a prefix, so do not assume
  // one when comparing or printing it.
  static const KestroDOMChar ELEMNAME_HTML_STRING[];
  static const KestroDOMChar PSEUDONAME_NODE[];
};

} // namespace kestro
