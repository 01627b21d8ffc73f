/*
 * Keeps attributes in a vector whose first m_used entries are live; the entries after them are
 * spare slots kept for their storage. Additions end in addEntry, which looks the name up and
 * either overwrites its entry or takes the next slot. Lookups by index or by name stop at m_used.
 * Clearing and removal lower m_used without destroying an entry, so a list that is refilled works
 * in the same slots.
 */
#include "kestro/engine/ResultAttributeList.hpp"

#include <algorithm>

namespace kestro {

const KestroDOMChar ResultAttributeList::s_cdataString[] = u"CDATA";

ResultAttributeList::ResultAttributeList(MemoryManager &manager) : m_memoryManager(&manager) {}

// Goes through copyFrom, so only the live entries of the other list are copied, not its spare
// slots. The copy shares the other list's memory manager, whereas assignment keeps the target's
// own.
ResultAttributeList::ResultAttributeList(const ResultAttributeList &other)
    : tovra::AttributeList(), m_memoryManager(other.m_memoryManager) {
  copyFrom(other);
}

ResultAttributeList &ResultAttributeList::operator=(const ResultAttributeList &other) {
  if (this != &other) {
    copyFrom(other);
  }
  return *this;
}

ResultAttributeList::~ResultAttributeList() = default;

// An index at or past m_used gives null, even where a spare slot still holds an old name.
const KestroDOMChar *ResultAttributeList::getName(tovra::XMLSize_t index) const {
  return index < m_used ? m_entries[index].name.c_str() : nullptr;
}

const KestroDOMChar *ResultAttributeList::getType(tovra::XMLSize_t index) const {
  return index < m_used ? m_entries[index].type.c_str() : nullptr;
}

const KestroDOMChar *ResultAttributeList::getValue(tovra::XMLSize_t index) const {
  return index < m_used ? m_entries[index].value.c_str() : nullptr;
}

long ResultAttributeList::indexOf(const KestroDOMChar *name) const {
  return indexOf(name, KestroDOMString::length(name));
}

long ResultAttributeList::indexOf(const KestroDOMChar *name,
                                  KestroDOMString::size_type length) const {
  for (std::size_t i = 0; i < m_used; ++i) {
    const KestroDOMString &own = m_entries[i].name;
    // Lengths are compared first, so the texts are looked at only when they could be equal.
    if (own.length() == length && KestroDOMString::equals(own.c_str(), length, name, length)) {
      return static_cast<long>(i);
    }
  }
  return -1;
}

const KestroDOMChar *ResultAttributeList::getType(const KestroDOMChar *name) const {
  const long index = indexOf(name);
  return index < 0 ? nullptr : m_entries[static_cast<std::size_t>(index)].type.c_str();
}

const KestroDOMChar *ResultAttributeList::getValue(const KestroDOMChar *name) const {
  const long index = indexOf(name);
  return index < 0 ? nullptr : m_entries[static_cast<std::size_t>(index)].value.c_str();
}

// The widened name is a temporary, but the result points into the entry and so outlives it.
const KestroDOMChar *ResultAttributeList::getValue(const char *name) const {
  const KestroDOMString wide(name, *m_memoryManager);
  return getValue(wide.c_str());
}

void ResultAttributeList::addAttribute(const KestroDOMChar *name, const KestroDOMChar *type,
                                       const KestroDOMChar *value,
                                       KestroDOMString::size_type valueLength) {
  addEntry(name, KestroDOMString::length(name), type, value, valueLength);
}

void ResultAttributeList::addEntry(const KestroDOMChar *name,
                                   KestroDOMString::size_type nameLength,
                                   const KestroDOMChar *type, const KestroDOMChar *value,
                                   KestroDOMString::size_type valueLength) {
  // Slots are reused element after element, which mostly have the same attributes in
  // the same order: what a slot already holds is not copied into it again.
  const long index = indexOf(name, nameLength);
  Entry *entry = nullptr;
  if (index >= 0) {
    entry = &m_entries[static_cast<std::size_t>(index)];
  } else {
    // The vector grows only when no spare slot is left. With three slots and m_used at 2, a new
    // name takes slot 2 and m_used becomes 3; the next new name then adds a slot.
    if (m_used == m_entries.size()) {
      m_entries.push_back(Entry{KestroDOMString(*m_memoryManager),
                                KestroDOMString(*m_memoryManager),
                                KestroDOMString(*m_memoryManager)});
    }
    entry = &m_entries[m_used++];
    if (entry->name.length() != nameLength ||
        !KestroDOMString::equals(entry->name.c_str(), nameLength, name, nameLength)) {
      entry->name.assign(name, nameLength);
    }
  }
  // The type is recognised by address, not by text: null and s_cdataString itself count as CDATA,
  // while another buffer spelling the same word is assigned and leaves the flag false. The flag
  // must change together with the type, or a reused slot could keep the type of its former
  // attribute.
  if (type == nullptr || type == s_cdataString) {
    if (!entry->typeIsCDATA) {
      entry->type.assign(s_cdataString);
      entry->typeIsCDATA = true;
    }
  } else {
    entry->type.assign(type);
    entry->typeIsCDATA = false;
  }
  entry->value.assign(value, valueLength);
}

void ResultAttributeList::copyFrom(const tovra::AttributeList &list) {
  // Without this test, clear() would empty the source as well and nothing would be copied.
  if (&list == this) {
    return;
  }
  clear();
  const tovra::XMLSize_t length = list.getLength();
  for (tovra::XMLSize_t i = 0; i < length; ++i) {
    const KestroDOMChar *const value = list.getValue(i);
    addAttribute(list.getName(i), list.getType(i), value, KestroDOMString::length(value));
  }
}

bool ResultAttributeList::removeAttribute(const KestroDOMChar *name) {
  const long index = indexOf(name);
  if (index < 0) {
    return false;
  }
  // Keep the order of the others: rotate the removed entry behind the used ones.
  auto first = m_entries.begin() + index;
  // With id, class and style live, removing class turns the order into id, style, class, and
  // m_used drops from 3 to 2. The removed entry is then the first spare slot.
  std::rotate(first, first + 1, m_entries.begin() + static_cast<long>(m_used));
  --m_used;
  return true;
}

} // namespace kestro
