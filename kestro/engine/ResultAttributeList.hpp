// The attributes of a result element that is still open for attributes.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "tovra/sax/AttributeList.hpp"

#include <vector>

namespace kestro {

/// An ordered attribute list that owns its texts. Adding a name that is present
/// replaces that entry's type and value in place, so the order of first addition is
/// kept. Entries are reused after clear() to save allocations per element.
class ResultAttributeList : public tovra::AttributeList {
public:
  explicit ResultAttributeList(MemoryManager &manager = KestroMemMgrs::getDefault());
  ResultAttributeList(const ResultAttributeList &other);
  ResultAttributeList &operator=(const ResultAttributeList &other);
  ~ResultAttributeList() override;

  tovra::XMLSize_t getLength() const override { return m_used; }
  const KestroDOMChar *getName(tovra::XMLSize_t index) const override;
  const KestroDOMChar *getType(tovra::XMLSize_t index) const override;
  const KestroDOMChar *getValue(tovra::XMLSize_t index) const override;
  const KestroDOMChar *getType(const KestroDOMChar *name) const override;
  const KestroDOMChar *getValue(const KestroDOMChar *name) const override;
  const KestroDOMChar *getValue(const char *name) const override;

  void addAttribute(const KestroDOMChar *name, const KestroDOMChar *type,
                    const KestroDOMChar *value, KestroDOMString::size_type valueLength);
  void addAttribute(const KestroDOMString &name, const KestroDOMString &value) {
    addAttribute(name, value.c_str(), value.length());
  }
  /// A CDATA attribute whose name's length is known.
  void addAttribute(const KestroDOMString &name, const KestroDOMChar *value,
                    KestroDOMString::size_type valueLength) {
    addEntry(name.c_str(), name.length(), s_cdataString, value, valueLength);
  }
  /// Copies every entry of `list` in order (replacing what this list holds).
  void copyFrom(const tovra::AttributeList &list);
  bool removeAttribute(const KestroDOMChar *name);
  void clear() { m_used = 0; }
  /// The index of `name`, or -1.
  long indexOf(const KestroDOMChar *name) const;

  static const KestroDOMChar s_cdataString[];

private:
  struct Entry {
    KestroDOMString name;
    KestroDOMString type;
    KestroDOMString value;
    /// Whether `type` holds s_cdataString, so that a reused slot is not given it again.
    bool typeIsCDATA = false;
  };
  long indexOf(const KestroDOMChar *name, KestroDOMString::size_type length) const;
  void addEntry(const KestroDOMChar *name, KestroDOMString::size_type nameLength,
                const KestroDOMChar *type, const KestroDOMChar *value,
                KestroDOMString::size_type valueLength);
  MemoryManager *m_memoryManager;
  std::vector<Entry> m_entries;
  std::size_t m_used = 0;
};

} // namespace kestro
