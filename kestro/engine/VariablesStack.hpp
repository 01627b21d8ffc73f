// Variable and parameter bindings of a running transform.
#pragma once

#include "kestro/xpath/KestroQNameByValue.hpp"
#include "kestro/xpath/XObjectPtr.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace kestro {

class ElemTemplateElement;
class ElemVariable;

/// Every local binding of a transform in one vector used as a stack, with context
/// markers that stand where a template was called: a lookup walks down from the top
/// and stops at the nearest marker, so a template sees its own locals and parameters
/// and then the globals, never its caller's locals. Parameters passed by a caller
/// sit above the marker unclaimed until the template's xsl:param claims them.
///
/// Globals are filed apart by expanded name. Those given by elements are evaluated
/// on first use (lazily, once); a global whose evaluation needs itself is a circular
/// definition. No reference into the local vector is held while anything is
/// evaluated, because evaluation may push.
class VariablesStack {
public:
  enum eType { eContextMarker = 0, eVariable = 1, eParam = 2, eActiveParam = 3 };

  struct StackEntry {
    eType type;
    /// fingerprint(*name), kept so that a lookup passes over most other names
    /// without reading their strings.
    std::uint64_t print;
    const KestroQName *name;
    /// The parts of *name, read once on the push rather than on every comparison.
    const KestroDOMString *localPart;
    const KestroDOMString *nameSpace;
    XObjectPtr value;
    const ElemTemplateElement *element;
  };

  /// The state of one global.
  struct GlobalEntry {
    const ElemVariable *element = nullptr;
    XObjectPtr value;
    bool evaluating = false;
  };

  explicit VariablesStack(MemoryManager &manager);
  ~VariablesStack();

  void reset();

  // A frame is opened and closed for every template run, most of them binding nothing:
  // both are kept in line.
  void pushContextMarker() {
    m_markers.push_back(m_stack.size());
    // A value-initialised entry is a marker (eContextMarker is zero) with no value.
    m_stack.emplace_back();
  }
  /// Pops everything above and including the topmost context marker.
  void popContextMarker() {
    if (m_markers.empty()) {
      return;
    }
    const std::size_t marker = m_markers.back();
    m_markers.pop_back();
    if (m_stack.size() == marker + 1 &&
        (m_markers.empty() || m_markers.back() < marker)) {
      // Nothing was bound in the frame: only its marker goes.
      m_stack.pop_back();
      return;
    }
    popTo(marker);
  }
  void pushVariable(const KestroQName &name, const XObjectPtr &value,
                    const ElemTemplateElement *element);
  void pushParam(const KestroQName &name, const XObjectPtr &value);
  /// The value of an unclaimed parameter named `name` above the topmost marker,
  /// which becomes visible as a variable; null when the caller passed none.
  XObjectPtr claimParam(const KestroQName &name);
  std::size_t size() const { return m_stack.size(); }
  void popTo(std::size_t size);

  /// A visible local binding, or null.
  const XObjectPtr *findLocal(const KestroQName &name) const;

  /// Files a global given by an element (evaluated on first use).
  void addGlobal(const KestroQName &name, const ElemVariable *element);
  /// Files a global with a ready value (a host parameter).
  void addGlobalValue(const KestroQName &name, const XObjectPtr &value);
  GlobalEntry *findGlobal(const KestroQName &name);

  /// A cheap digest of an expanded name: equal names have equal prints, so names
  /// whose prints differ are known to differ without comparing their strings.
  static std::uint64_t fingerprint(const KestroQName &name) {
    return fingerprint(name.getLocalPart(), name.getNamespace());
  }
  static std::uint64_t fingerprint(const KestroDOMString &localPart,
                                   const KestroDOMString &nameSpace) {
    const std::uint64_t length = localPart.length();
    std::uint64_t print = length | (std::uint64_t(nameSpace.length()) << 16);
    if (length != 0) {
      const KestroDOMChar *units = localPart.c_str();
      print ^= (std::uint64_t(units[0]) << 32) ^ (std::uint64_t(units[length - 1]) << 48);
    }
    return print;
  }

private:
  /// The key of `name` in the globals table, built in a reused buffer so that a
  /// lookup allocates nothing in the steady state.
  const std::u16string &key(const KestroQName &name);

  MemoryManager &m_memoryManager;
  std::vector<StackEntry> m_stack;
  std::vector<std::size_t> m_markers;
  std::unordered_map<std::u16string, GlobalEntry> m_globals;
  std::u16string m_scratchKey;
};

} // namespace kestro
