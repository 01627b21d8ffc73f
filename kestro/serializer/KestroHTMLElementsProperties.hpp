// What the HTML serializer knows about the elements of HTML 4.01.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"

#include <cstddef>
#include <cstdint>

namespace kestro {

/// A static table of the HTML 4.01 elements: which have no end tag, which are block
/// elements for indentation, which hold raw script or style text, and which attributes hold
/// URIs or are boolean. Lookups ignore ASCII case; a name not in the table answers a dummy
/// entry that is a block element with no attributes. Everything here is constant data, so
/// the table needs no initialisation and may be read from any thread.
class KestroHTMLElementsProperties {
public:
  using size_type = std::size_t;

  enum eFlags : std::uint32_t {
    eEMPTY = 1u << 1,                ///< no end tag
    eFLOW = 1u << 2,                 ///< (not used by the table)
    eBLOCK = 1u << 3,                ///< block element: indentation may start a line
    eBLOCKFORM = 1u << 4,            ///< block content of a form
    eBLOCKFORMFIELDSET = 1u << 5,    ///< the same, without FIELDSET
    eCDATA = 1u << 6,                ///< (not used by the table)
    ePCDATA = 1u << 7,               ///< (not used by the table)
    eRAW = 1u << 8,                  ///< content is raw text (STYLE, SCRIPT)
    eINLINE = 1u << 9,               ///< (not used by the table)
    eINLINEA = 1u << 10,             ///< (not used by the table)
    eINLINELABEL = 1u << 11,         ///< form controls that are inline content of a label
    eFONTSTYLE = 1u << 12,           ///< font style elements
    ePHRASE = 1u << 13,              ///< phrase elements
    eFORMCTRL = 1u << 14,            ///< form controls
    eSPECIAL = 1u << 15,             ///< special inline elements
    eASPECIAL = 1u << 16,            ///< the same, without A
    eHEADMISC = 1u << 17,            ///< head content
    eHEADING = 1u << 18,             ///< H1 to H6
    eLIST = 1u << 19,                ///< OL, UL
    ePREFORMATTED = 1u << 20,        ///< PRE
    eWHITESPACESENSITIVE = 1u << 21, ///< the next start tag after the end tag is not indented
    eHEADELEM = 1u << 22,            ///< HEAD: the META element follows its start tag
    eSTYLEELEM = 1u << 23,           ///< STYLE
    eSCRIPTELEM = 1u << 24           ///< SCRIPT
  };

  enum eAttributeFlags : std::uint8_t {
    eATTR_URL = 1u << 1,  ///< the value is a URI
    eATTR_EMPTY = 1u << 2 ///< boolean: written minimised
  };

  enum {
    eMaxAttributeNameLength = 8,
    eMaxAttributes = 7,
    eMaxElementNameLength = 11,
    eElementCount = 91
  };

  /// One attribute of a table entry; an entry with an empty name ends an element's list.
  struct InternalAttributeProperties {
    using FlagsType = std::uint8_t;

    KestroDOMChar m_name[eMaxAttributeNameLength + 1];
    FlagsType m_flags;

    bool is(FlagsType flags) const noexcept { return (m_flags & flags) != 0; }
  };

  /// One element of the table: an upper-case name, its flags and its attributes.
  struct InternalElementProperties {
    using FlagsType = std::uint32_t;

    KestroDOMChar m_name[eMaxElementNameLength + 1];
    FlagsType m_flags;
    InternalAttributeProperties m_attributes[eMaxAttributes + 1];

    bool is(FlagsType flags) const noexcept { return (m_flags & flags) != 0; }
    /// The named attribute (ignoring ASCII case), or an entry with no flags.
    const InternalAttributeProperties &findProperties(const KestroDOMChar *attributeName) const;
    bool isAttribute(const KestroDOMChar *attributeName,
                     InternalAttributeProperties::FlagsType flags) const {
      return findProperties(attributeName).is(flags);
    }
  };

  /// A handle on a table entry, as the serializer keeps it on its stack.
  class ElementProperties {
  public:
    using FlagsType = InternalElementProperties::FlagsType;
    using AttributeFlagsType = InternalAttributeProperties::FlagsType;

    explicit ElementProperties(const InternalElementProperties *properties = nullptr) noexcept
        : m_properties(properties) {}

    bool null() const noexcept { return m_properties == nullptr; }
    bool is(FlagsType flags) const noexcept {
      return m_properties != nullptr && m_properties->is(flags);
    }
    bool isAttribute(const KestroDOMChar *attributeName, AttributeFlagsType flags) const {
      return m_properties != nullptr && m_properties->isAttribute(attributeName, flags);
    }
    /// The upper-case table name; empty for a name not in the table.
    const KestroDOMChar *getName() const noexcept {
      return m_properties == nullptr ? u"" : m_properties->m_name;
    }

  private:
    const InternalElementProperties *m_properties;
  };

  /// The entry for an element name (ASCII case ignored); the dummy entry when not found.
  static ElementProperties find(const KestroDOMChar *name);
  static ElementProperties find(const KestroDOMChar *name, size_type length);

  static const InternalElementProperties s_elementProperties[];
  static const InternalElementProperties &s_lastProperties;
  static const InternalElementProperties s_dummyProperties;
  static const InternalAttributeProperties s_dummyAttributeProperties;

private:
  static const InternalElementProperties &findProperties(const KestroDOMChar *name,
                                                         size_type length);
};

} // namespace kestro
