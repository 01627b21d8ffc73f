/*
 * Holds the table of HTML elements with their flags and special attributes, and looks names up in
 * it without regard to ASCII case. The rows are sorted by name length and then by upper-case name,
 * and findProperties relies on that order for its binary search. compareToEntry defines the order
 * and serves both the element search and the attribute scan. A failed lookup yields a shared dummy
 * entry instead of null, so callers can query the result without a check. A new element must go in
 * at its sorted place, in upper case, with eElementCount raised to match.
 */
#include "kestro/serializer/KestroHTMLElementsProperties.hpp"

#include "kestro/foundation/DOMStringHelper.hpp"

#include <algorithm>

namespace kestro {

namespace {

using Props = KestroHTMLElementsProperties;

// Folds only a to z, by subtracting 32, so u'b' (0x62) becomes u'B' (0x42). Other units pass
// unchanged, which keeps the result independent of locale and Unicode case rules.
KestroDOMChar upperASCII(KestroDOMChar unit) noexcept {
  return unit >= u'a' && unit <= u'z' ? static_cast<KestroDOMChar>(unit - (u'a' - u'A')) : unit;
}

// Table order: by length, then by upper-case name. Answers <0, 0, >0 like strcmp.
int compareToEntry(const KestroDOMChar *name, std::size_t length, const KestroDOMChar *entry) {
  const std::size_t entryLength = kestro::length(entry);
  // Length decides first, so "UL" sorts before "BDO" although U follows B. Most mismatches are
  // thus settled without looking at a single character.
  if (length != entryLength) {
    return length < entryLength ? -1 : 1;
  }
  for (std::size_t i = 0; i < length; ++i) {
    // Only the searched name is folded. A table entry written in lower case could therefore never
    // match.
    const KestroDOMChar a = upperASCII(name[i]);
    if (a != entry[i]) {
      // The sign is that of the searched name relative to the entry: "hr" against "H6" gives 1,
      // because R (0x52) is greater than 6 (0x36).
      return a < entry[i] ? -1 : 1;
    }
  }
  return 0;
}

} // namespace

// clang-format off
const KestroHTMLElementsProperties::InternalElementProperties
    KestroHTMLElementsProperties::s_elementProperties[] = {
    {u"A", Props::eSPECIAL, {{u"HREF", Props::eATTR_URL}, {u"NAME", Props::eATTR_URL}}},
    {u"B", Props::eFONTSTYLE, {}},
    {u"I", Props::eFONTSTYLE, {}},
    {u"P", Props::eBLOCK | Props::eBLOCKFORM | Props::eBLOCKFORMFIELDSET, {}},
    {u"Q", Props::eSPECIAL | Props::eASPECIAL, {{u"CITE", Props::eATTR_URL}}},
    {u"S", Props::eFONTSTYLE, {}},
    {u"U", Props::eFONTSTYLE, {}},
    {u"BR", Props::eEMPTY | Props::eBLOCK | Props::eSPECIAL | Props::eASPECIAL, {}},
    {u"DD", Props::eBLOCK, {}},
    {u"DL", Props::eBLOCK | Props::eBLOCKFORM | Props::eBLOCKFORMFIELDSET, {{u"COMPACT", Props::eATTR_EMPTY}}},
    {u"DT", Props::eBLOCK, {}},
    {u"EM", Props::ePHRASE, {}},
    {u"H1", Props::eBLOCK | Props::eHEADING, {}},
    {u"H2", Props::eBLOCK | Props::eHEADING, {}},
    {u"H3", Props::eBLOCK | Props::eHEADING, {}},
    {u"H4", Props::eBLOCK | Props::eHEADING, {}},
    {u"H5", Props::eBLOCK | Props::eHEADING, {}},
    {u"H6", Props::eBLOCK | Props::eHEADING, {}},
    {u"HR", Props::eEMPTY | Props::eBLOCK | Props::eBLOCKFORM | Props::eBLOCKFORMFIELDSET, {{u"NOSHADE", Props::eATTR_EMPTY}}},
    {u"LI", Props::eBLOCK, {}},
    {u"OL", Props::eBLOCK | Props::eLIST, {{u"COMPACT", Props::eATTR_EMPTY}}},
    {u"TD", 0, {{u"NOWRAP", Props::eATTR_EMPTY}}},
    {u"TH", 0, {{u"NOWRAP", Props::eATTR_EMPTY}}},
    {u"TR", Props::eBLOCK, {}},
    {u"TT", Props::eFONTSTYLE, {}},
    {u"UL", Props::eBLOCK | Props::eLIST, {{u"COMPACT", Props::eATTR_EMPTY}}},
    {u"BDO", Props::eSPECIAL | Props::eASPECIAL, {}},
    {u"BIG", Props::eFONTSTYLE, {}},
    {u"COL", Props::eEMPTY | Props::eBLOCK, {}},
    {u"DEL", 0, {{u"CITE", Props::eATTR_URL}}},
    {u"DFN", Props::ePHRASE, {}},
    {u"DIR", Props::eBLOCK, {{u"COMPACT", Props::eATTR_EMPTY}}},
    {u"DIV", Props::eBLOCK | Props::eBLOCKFORM | Props::eBLOCKFORMFIELDSET, {}},
    {u"IMG", Props::eEMPTY | Props::eSPECIAL | Props::eASPECIAL | Props::eWHITESPACESENSITIVE, {{u"SRC", Props::eATTR_URL}, {u"ISMAP", Props::eATTR_EMPTY}, {u"USEMAP", Props::eATTR_URL}, {u"LONGDESC", Props::eATTR_URL}}},
    {u"INS", 0, {{u"CITE", Props::eATTR_URL}}},
    {u"KBD", Props::ePHRASE, {}},
    {u"MAP", Props::eBLOCK | Props::eSPECIAL | Props::eASPECIAL, {}},
    {u"PRE", Props::eBLOCK | Props::ePREFORMATTED, {}},
    {u"SUB", Props::eSPECIAL | Props::eASPECIAL, {}},
    {u"SUP", Props::eSPECIAL | Props::eASPECIAL, {}},
    {u"VAR", Props::ePHRASE, {}},
    {u"ABBR", Props::ePHRASE, {}},
    {u"AREA", Props::eEMPTY | Props::eBLOCK, {{u"HREF", Props::eATTR_URL}, {u"NOHREF", Props::eATTR_EMPTY}}},
    {u"BASE", Props::eEMPTY | Props::eBLOCK, {{u"HREF", Props::eATTR_URL}}},
    {u"BODY", Props::eBLOCK, {}},
    {u"CITE", Props::ePHRASE, {}},
    {u"CODE", Props::ePHRASE, {}},
    {u"FONT", Props::eFONTSTYLE, {}},
    {u"FORM", Props::eBLOCK, {{u"ACTION", Props::eATTR_URL}}},
    {u"HEAD", Props::eBLOCK | Props::eHEADELEM, {{u"PROFILE", Props::eATTR_URL}}},
    {u"HTML", Props::eBLOCK, {}},
    {u"LINK", Props::eEMPTY | Props::eBLOCK | Props::eHEADMISC, {}},
    {u"MENU", Props::eBLOCK, {{u"COMPACT", Props::eATTR_EMPTY}}},
    {u"META", Props::eEMPTY | Props::eBLOCK | Props::eHEADMISC, {}},
    {u"NOBR", Props::eFONTSTYLE, {}},
    {u"SAMP", Props::ePHRASE, {}},
    {u"SPAN", Props::eSPECIAL | Props::eASPECIAL, {}},
    {u"FRAME", Props::eEMPTY | Props::eBLOCK, {{u"SRC", Props::eATTR_URL}, {u"NORESIZE", Props::eATTR_EMPTY}}},
    {u"INPUT", Props::eEMPTY | Props::eINLINELABEL | Props::eFORMCTRL, {{u"SRC", Props::eATTR_URL}, {u"ISMAP", Props::eATTR_EMPTY}, {u"USEMAP", Props::eATTR_URL}, {u"CHECKED", Props::eATTR_EMPTY}, {u"DISABLED", Props::eATTR_EMPTY}, {u"READONLY", Props::eATTR_EMPTY}}},
    {u"LABEL", Props::eFORMCTRL, {}},
    {u"PARAM", Props::eEMPTY, {}},
    {u"SMALL", Props::eFONTSTYLE, {}},
    {u"STYLE", Props::eBLOCK | Props::eRAW | Props::eHEADMISC | Props::eSTYLEELEM, {}},
    {u"TABLE", Props::eBLOCK | Props::eBLOCKFORM | Props::eBLOCKFORMFIELDSET, {}},
    {u"TBODY", Props::eBLOCK, {}},
    {u"TFOOT", Props::eBLOCK, {}},
    {u"THEAD", Props::eBLOCK, {}},
    {u"TITLE", Props::eBLOCK, {}},
    {u"APPLET", Props::eWHITESPACESENSITIVE, {}},
    {u"BUTTON", Props::eINLINELABEL | Props::eFORMCTRL, {{u"DISABLED", Props::eATTR_EMPTY}}},
    {u"CENTER", Props::eBLOCK, {}},
    {u"LEGEND", 0, {}},
    {u"OBJECT", Props::eSPECIAL | Props::eASPECIAL | Props::eHEADMISC | Props::eWHITESPACESENSITIVE, {{u"DATA", Props::eATTR_URL}, {u"USEMAP", Props::eATTR_URL}, {u"ARCHIVE", Props::eATTR_URL}, {u"CLASSID", Props::eATTR_URL}, {u"DECLARE", Props::eATTR_EMPTY}, {u"CODEBASE", Props::eATTR_URL}}},
    {u"OPTION", 0, {{u"DISABLED", Props::eATTR_EMPTY}, {u"SELECTED", Props::eATTR_EMPTY}}},
    {u"SCRIPT", Props::eRAW | Props::eSPECIAL | Props::eASPECIAL | Props::eHEADMISC | Props::eSCRIPTELEM, {{u"FOR", Props::eATTR_URL}, {u"SRC", Props::eATTR_URL}, {u"DEFER", Props::eATTR_EMPTY}}},
    {u"SELECT", Props::eINLINELABEL | Props::eFORMCTRL, {{u"DISABLED", Props::eATTR_EMPTY}, {u"MULTIPLE", Props::eATTR_EMPTY}}},
    {u"STRIKE", Props::eFONTSTYLE, {}},
    {u"STRONG", Props::ePHRASE, {}},
    {u"ACRONYM", Props::ePHRASE, {}},
    {u"ADDRESS", Props::eBLOCK | Props::eBLOCKFORM | Props::eBLOCKFORMFIELDSET, {}},
    {u"CAPTION", Props::eBLOCK, {}},
    {u"ISINDEX", Props::eEMPTY | Props::eBLOCK, {}},
    {u"BASEFONT", Props::eEMPTY, {}},
    {u"COLGROUP", Props::eBLOCK, {}},
    {u"FIELDSET", Props::eBLOCK | Props::eBLOCKFORM, {}},
    {u"FRAMESET", Props::eBLOCK, {}},
    {u"NOFRAMES", Props::eBLOCK, {}},
    {u"NOSCRIPT", Props::eBLOCK | Props::eBLOCKFORM | Props::eBLOCKFORMFIELDSET, {}},
    {u"OPTGROUP", 0, {{u"DISABLED", Props::eATTR_EMPTY}}},
    {u"TEXTAREA", Props::eINLINELABEL | Props::eFORMCTRL, {{u"DISABLED", Props::eATTR_EMPTY}, {u"READONLY", Props::eATTR_EMPTY}}},
    {u"BLOCKQUOTE", Props::eBLOCK | Props::eBLOCKFORM | Props::eBLOCKFORMFIELDSET, {{u"CITE", Props::eATTR_URL}}},
};
// clang-format on

static_assert(sizeof(KestroHTMLElementsProperties::s_elementProperties) /
                      sizeof(KestroHTMLElementsProperties::s_elementProperties[0]) ==
                  KestroHTMLElementsProperties::eElementCount,
              "the element table holds every HTML 4.01 element the serializer knows");

// Bound to the final row through the count, so it follows the table when rows are added. At
// present that row is BLOCKQUOTE, the longest name.
const KestroHTMLElementsProperties::InternalElementProperties
    &KestroHTMLElementsProperties::s_lastProperties =
        s_elementProperties[KestroHTMLElementsProperties::eElementCount - 1];

// Stands for every element the table does not know. Its eBLOCK flag means such an element counts
// as a block, and it has no special attributes.
const KestroHTMLElementsProperties::InternalElementProperties
    KestroHTMLElementsProperties::s_dummyProperties = {u"", Props::eBLOCK, {}};

// Stands for an attribute with no listed property: its flags are 0, so it is neither a URL nor an
// empty attribute.
const KestroHTMLElementsProperties::InternalAttributeProperties
    KestroHTMLElementsProperties::s_dummyAttributeProperties = {u"", 0};

// Scans this element's few attributes in turn; their order does not matter for the search. The
// result refers either to a table row or to the static dummy, so it stays valid for the life of
// the program.
const KestroHTMLElementsProperties::InternalAttributeProperties &
KestroHTMLElementsProperties::InternalElementProperties::findProperties(
    const KestroDOMChar *attributeName) const {
  const std::size_t length = kestro::length(attributeName);
  for (const InternalAttributeProperties &attribute : m_attributes) {
    // An empty name marks the end of the used slots, since rows list fewer attributes than the
    // array may hold. BR, with none listed, stops at the first slot.
    if (attribute.m_name[0] == 0) {
      break;
    }
    // Reuses the element comparison for its case folding and length check. For "checked" on INPUT,
    // the entries SRC, ISMAP and USEMAP fail on length alone, and CHECKED then matches.
    if (compareToEntry(attributeName, length, attribute.m_name) == 0) {
      return attribute;
    }
  }
  return s_dummyAttributeProperties;
}

// Takes an explicit length, so the name need not be zero-terminated and may be a slice of a longer
// string.
const KestroHTMLElementsProperties::InternalElementProperties &
KestroHTMLElementsProperties::findProperties(const KestroDOMChar *name, size_type length) {
  // An empty name or one longer than the limit cannot be in the table, so the search is skipped.
  // The limit has to be at least the length of the longest entry, or that entry could not be
  // found.
  if (length == 0 || length > eMaxElementNameLength) {
    return s_dummyProperties;
  }
  const InternalElementProperties *first = s_elementProperties;
  const InternalElementProperties *last = s_elementProperties + eElementCount;
  // The 0 is a placeholder, because lower_bound wants a value to search for while the real key,
  // name and length, is captured by the lambda.
  const InternalElementProperties *found =
      std::lower_bound(first, last, 0, [name, length](const InternalElementProperties &entry, int) {
        // True while the entry sorts before the name, so the search ends at the first entry that
        // is not smaller. For "hr" it passes H6 and stops at HR.
        return compareToEntry(name, length, entry.m_name) > 0;
      });
  // lower_bound only gives the place where the name would belong, so equality is still to be
  // tested. "XY" lands on BDO, the first three-letter entry, and is rejected here. A name sorting
  // after every row gives last, which must not be dereferenced.
  if (found != last && compareToEntry(name, length, found->m_name) == 0) {
    return *found;
  }
  return s_dummyProperties;
}

KestroHTMLElementsProperties::ElementProperties
KestroHTMLElementsProperties::find(const KestroDOMChar *name) {
  // Measures the name and needs it zero-terminated, unlike the overload it forwards to.
  return find(name, kestro::length(name));
}

KestroHTMLElementsProperties::ElementProperties
KestroHTMLElementsProperties::find(const KestroDOMChar *name, size_type length) {
  // The returned object only wraps a pointer to a static row or to the dummy, so it is cheap to
  // pass by value and there is nothing to free.
  return ElementProperties(&findProperties(name, length));
}

} // namespace kestro
