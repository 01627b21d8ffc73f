// The event told to trace listeners for every event the engine sends to the result.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"

#include <cstdint>

namespace tovra {
class AttributeList;
}

namespace kestro {

/// One result event, as the engine sent it. Which fields are filled depends on the
/// type: names and attributes for elements, characters with their range for text,
/// target and data for processing instructions, data for comments and entity
/// references. The attribute list is only referred to.
class GenerateEvent {
public:
  using MemoryManager = tovra::MemoryManager;
  using AttributeListType = tovra::AttributeList;

  enum EventType {
    EVENTTYPE_STARTDOCUMENT = 1,
    EVENTTYPE_ENDDOCUMENT = 2,
    EVENTTYPE_STARTELEMENT = 3,
    EVENTTYPE_ENDELEMENT = 4,
    EVENTTYPE_CHARACTERS = 5,
    EVENTTYPE_IGNORABLEWHITESPACE = 6,
    EVENTTYPE_PI = 7,
    EVENTTYPE_COMMENT = 8,
    EVENTTYPE_ENTITYREF = 9,
    EVENTTYPE_CDATA = 10
  };

  GenerateEvent(EventType eventType, MemoryManager &manager);
  GenerateEvent(EventType eventType, MemoryManager &manager, const KestroDOMChar *name,
                AttributeListType *attributes);
  GenerateEvent(EventType eventType, MemoryManager &manager, const KestroDOMString &name,
                const AttributeListType *attributes);
  /// Copies `length` units of `characters` from `start`.
  GenerateEvent(EventType eventType, MemoryManager &manager, const KestroDOMChar *characters,
                std::uint32_t start, std::uint32_t length);
  GenerateEvent(EventType eventType, MemoryManager &manager, const KestroDOMChar *name,
                const KestroDOMChar *data);
  GenerateEvent(EventType eventType, MemoryManager &manager, const KestroDOMChar *data);

  GenerateEvent(const GenerateEvent &other) = default;
  GenerateEvent &operator=(const GenerateEvent &other) = default;
  ~GenerateEvent() = default;

  EventType m_eventType;
  KestroDOMString m_characters;
  std::uint32_t m_start;
  std::uint32_t m_length;
  KestroDOMString m_name;
  KestroDOMString m_data;
  const AttributeListType *m_pAtts;
};

} // namespace kestro
