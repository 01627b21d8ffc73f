/*
 * Keeps the local bindings of a transform in one vector searched from the top down, and its
 * globals in a hash table keyed by expanded name. A parameter is pushed unclaimed; claimParam()
 * retypes it, and from then on findLocal() finds it as it finds a variable. Both searches compare
 * the stored fingerprint before reading strings. An entry points into the name it was pushed with,
 * so that name must outlive the entry.
 */
#include "kestro/engine/VariablesStack.hpp"

#include <cstring>

namespace kestro {

namespace {

// Variable names are short, so a loop in line beats two calls out (the comparison
// and the library's memory compare) on each hit; long names still take memcmp.
bool sameUnits(const KestroDOMString &lhs, const KestroDOMString &rhs) {
  const KestroDOMString::size_type length = lhs.length();
  if (length != rhs.length()) {
    return false;
  }
  const KestroDOMChar *left = lhs.c_str();
  const KestroDOMChar *right = rhs.c_str();
  // Strings sharing one buffer are equal without reading a unit, since their lengths already
  // match.
  if (left == right) {
    return true;
  }
  if (length > 16) {
    return std::memcmp(left, right, length * sizeof(KestroDOMChar)) == 0;
  }
  for (KestroDOMString::size_type i = 0; i < length; ++i) {
    if (left[i] != right[i]) {
      return false;
    }
  }
  return true;
}

bool sameName(const VariablesStack::StackEntry &entry, const KestroDOMString &localPart,
              const KestroDOMString &nameSpace) {
  return sameUnits(*entry.localPart, localPart) && sameUnits(*entry.nameSpace, nameSpace);
}

} // namespace

VariablesStack::VariablesStack(MemoryManager &manager) : m_memoryManager(manager) {}

VariablesStack::~VariablesStack() = default;

void VariablesStack::reset() {
  m_stack.clear();
  m_markers.clear();
  m_globals.clear();
}

void VariablesStack::pushVariable(const KestroQName &name, const XObjectPtr &value,
                                  const ElemTemplateElement *element) {
  const KestroDOMString &localPart = name.getLocalPart();
  const KestroDOMString &nameSpace = name.getNamespace();
  m_stack.push_back(StackEntry{eVariable, fingerprint(localPart, nameSpace), &name, &localPart,
                               &nameSpace, value, element});
}

void VariablesStack::pushParam(const KestroQName &name, const XObjectPtr &value) {
  const KestroDOMString &localPart = name.getLocalPart();
  const KestroDOMString &nameSpace = name.getNamespace();
  m_stack.push_back(StackEntry{eParam, fingerprint(localPart, nameSpace), &name, &localPart,
                               &nameSpace, value, nullptr});
}

XObjectPtr VariablesStack::claimParam(const KestroQName &name) {
  // The entry at index bottom is the marker itself. The loop does reach it, but its type is not
  // eParam, so it cannot match.
  const std::size_t bottom = m_markers.empty() ? 0 : m_markers.back();
  const KestroDOMString &localPart = name.getLocalPart();
  const KestroDOMString &nameSpace = name.getNamespace();
  const std::uint64_t print = fingerprint(localPart, nameSpace);
  for (std::size_t i = m_stack.size(); i > bottom; --i) {
    StackEntry &entry = m_stack[i - 1];
    if (entry.type == eParam && entry.print == print && sameName(entry, localPart, nameSpace)) {
      // Retyping makes the value visible to findLocal() and hides the entry from a later claim of
      // the same name.
      entry.type = eActiveParam;
      return entry.value;
    }
  }
  return XObjectPtr();
}

void VariablesStack::popTo(std::size_t size) {
  while (m_stack.size() > size) {
    m_stack.pop_back();
  }
  // Markers that now point past the end go too. With markers 0 and 5, popTo(5) keeps entries 0 to
  // 4 and marker 0.
  while (!m_markers.empty() && m_markers.back() >= m_stack.size()) {
    m_markers.pop_back();
  }
}

const XObjectPtr *VariablesStack::findLocal(const KestroQName &name) const {
  const KestroDOMString &localPart = name.getLocalPart();
  const KestroDOMString &nameSpace = name.getNamespace();
  const std::uint64_t print = fingerprint(localPart, nameSpace);
  for (std::size_t i = m_stack.size(); i > 0; --i) {
    const StackEntry &entry = m_stack[i - 1];
    if (entry.type == eContextMarker) {
      return nullptr;
    }
    // Unclaimed parameters are passed over, so one the template has not declared stays invisible.
    if (entry.print == print && (entry.type == eVariable || entry.type == eActiveParam) &&
        sameName(entry, localPart, nameSpace)) {
      // The pointer leads into the vector: a later push may invalidate it.
      return &entry.value;
    }
  }
  return nullptr;
}

const std::u16string &VariablesStack::key(const KestroQName &name) {
  m_scratchKey.assign(name.getNamespace().c_str(), name.getNamespace().length());
  // The separator keeps "a" with "bc" apart from "ab" with "c". The result lives in the shared
  // buffer until the next call.
  m_scratchKey.push_back(u'\x1');
  m_scratchKey.append(name.getLocalPart().c_str(), name.getLocalPart().length());
  return m_scratchKey;
}

void VariablesStack::addGlobal(const KestroQName &name, const ElemVariable *element) {
  // Filing a name again overwrites its entry, so the last call wins, whether it gave an element or
  // a value.
  GlobalEntry &entry = m_globals[key(name)];
  entry.element = element;
  entry.value = XObjectPtr();
  entry.evaluating = false;
}

void VariablesStack::addGlobalValue(const KestroQName &name, const XObjectPtr &value) {
  GlobalEntry &entry = m_globals[key(name)];
  entry.element = nullptr;
  entry.value = value;
  entry.evaluating = false;
}

VariablesStack::GlobalEntry *VariablesStack::findGlobal(const KestroQName &name) {
  const auto found = m_globals.find(key(name));
  // Adding other globals does not move the entry; reset() ends the pointer's life.
  return found == m_globals.end() ? nullptr : &found->second;
}

} // namespace kestro
