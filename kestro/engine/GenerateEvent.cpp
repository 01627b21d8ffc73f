/*
 * Builds the event record, with constructors for the different sets of data an event can carry.
 * Text is copied into strings on the given memory manager, and a field that a constructor has no
 * argument for stays empty, zero or null. The attribute list is stored as a bare pointer, so it
 * must outlive the use of the event and of its copies.
 */
#include "kestro/engine/GenerateEvent.hpp"

namespace kestro {

GenerateEvent::GenerateEvent(EventType eventType, MemoryManager &manager)
    : m_eventType(eventType), m_characters(manager), m_start(0), m_length(0), m_name(manager),
      m_data(manager), m_pAtts(nullptr) {}

GenerateEvent::GenerateEvent(EventType eventType, MemoryManager &manager,
                             const KestroDOMChar *name, AttributeListType *attributes)
    : m_eventType(eventType), m_characters(manager), m_start(0), m_length(0), m_name(manager),
      m_data(manager), m_pAtts(attributes) {
  // A null name leaves m_name empty; otherwise the text is read up to its terminator.
  if (name != nullptr) {
    m_name.assign(name);
  }
}

GenerateEvent::GenerateEvent(EventType eventType, MemoryManager &manager,
                             const KestroDOMString &name, const AttributeListType *attributes)
    : m_eventType(eventType), m_characters(manager), m_start(0), m_length(0),
      m_name(name, manager), m_data(manager), m_pAtts(attributes) {}

GenerateEvent::GenerateEvent(EventType eventType, MemoryManager &manager,
                             const KestroDOMChar *characters, std::uint32_t start,
                             std::uint32_t length)
    : m_eventType(eventType), m_characters(manager), m_start(start), m_length(length),
      m_name(manager), m_data(manager), m_pAtts(nullptr) {
  // An empty range reads nothing: the buffer of an empty text need not hold even a
  // terminator at `start`.
  if (characters != nullptr && length != 0 && characters[start] != 0) {
    // The copy begins at start, so m_characters[0] is characters[start]: start 2 and length 3 on
    // "abcdef" store "cde". m_start and m_length keep the arguments as given even when nothing is
    // copied, so m_characters may be shorter than m_length.
    m_characters.assign(characters + start, length);
  }
}

GenerateEvent::GenerateEvent(EventType eventType, MemoryManager &manager,
                             const KestroDOMChar *name, const KestroDOMChar *data)
    : m_eventType(eventType), m_characters(manager), m_start(0), m_length(0), m_name(manager),
      m_data(manager), m_pAtts(nullptr) {
  if (name != nullptr) {
    m_name.assign(name);
  }
  if (data != nullptr) {
    m_data.assign(data);
  }
}

GenerateEvent::GenerateEvent(EventType eventType, MemoryManager &manager,
                             const KestroDOMChar *data)
    : m_eventType(eventType), m_characters(manager), m_start(0), m_length(0), m_name(manager),
      m_data(manager), m_pAtts(nullptr) {
  if (data != nullptr) {
    m_data.assign(data);
  }
}

} // namespace kestro
