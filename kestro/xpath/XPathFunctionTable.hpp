// The table of the XPath and XSLT functions that are called by numeric id.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"

namespace tovra {
class Locator;
}

namespace kestro {

class Function;

/// The fixed set of function names that compiled expressions call through
/// `opFunction`, each with its numeric id, and one slot per id for the function
/// object that answers the call. The names and ids never change; installing a
/// function only fills or replaces the slot of an existing name. The table owns the
/// functions in its slots.
class XPathFunctionTable {
public:
  enum { eTableSize = 36 };

  using size_type = KestroDOMString::size_type;

  XPathFunctionTable();
  /// With `createTable`, fills the table at once with the default memory manager.
  explicit XPathFunctionTable(bool createTable);
  XPathFunctionTable(const XPathFunctionTable &) = delete;
  XPathFunctionTable &operator=(const XPathFunctionTable &) = delete;
  ~XPathFunctionTable();

  /// Installs the core functions and a placeholder for every other name. If an
  /// installation fails, the table is emptied again and the failure passed on.
  void CreateTable();
  /// Destroys every installed function; failures while doing so are swallowed.
  void DestroyTable();

  /// Stores a clone of `function` (made with the table's memory manager) in the slot
  /// of `name` and destroys the function that was there. A name outside the table
  /// throws KestroXPathException ("The function '{0}' is not a known XPath function.").
  void InstallFunction(const KestroDOMString &name, const Function &function);
  void InstallFunction(const KestroDOMChar *name, const Function &function);
  /// Destroys the function in the slot of `name` and leaves it empty; false for a
  /// name outside the table.
  bool UninstallFunction(const KestroDOMString &name);
  bool UninstallFunction(const KestroDOMChar *name);

  /// The function of `name`; a name outside the table throws KestroXPathException
  /// ("The function number '{0}' is not available.") with the locator.
  const Function *get(const KestroDOMString &name, const tovra::Locator *locator) const;

  void setMemoryManager(MemoryManager &manager) { m_memoryManager = &manager; }
  MemoryManager *getMemoryManager() const { return m_memoryManager; }

  /// The id of a function name, or -1 when the name is not in the table.
  int nameToID(const KestroDOMString &name) const { return getFunctionIndex(name); }
  int nameToID(const KestroDOMChar *name) const { return getFunctionIndex(name); }
  int nameToID(const KestroDOMChar *name, size_type length) const {
    return getFunctionIndex(name, length);
  }

  /// Assigns the name of `id` to `result`; an id outside the table leaves it as it was.
  KestroDOMString &idToName(int id, KestroDOMString &result) const;

  /// True when `name` is one of the table's names, whether or not its slot is filled.
  bool isInstalledFunction(const KestroDOMString &name) const {
    return getFunctionIndex(name) != -1;
  }

  /// The function in the slot of `id` (null while the slot is empty). No check.
  const Function *operator[](int id) const { return m_functionTable[id]; }

  /// Fills or empties a slot; the table does not take ownership here. The
  /// installation operations that clone and own functions are built on this.
  void setFunctionSlot(int id, const Function *function) { m_functionTable[id] = function; }

  /// The name lookup behind nameToID, usable without a table: binary search over the
  /// names ordered by length and then by code unit.
  static int getFunctionIndex(const KestroDOMChar *name, size_type length);
  static int getFunctionIndex(const KestroDOMString &name) {
    return getFunctionIndex(name.c_str(), name.length());
  }
  static int getFunctionIndex(const KestroDOMChar *name) {
    return getFunctionIndex(name, KestroDOMString::length(name));
  }

  struct FunctionNameTableEntry {
    const KestroDOMChar *m_name;
    size_type m_size;
  };

  /// The names by id.
  static const FunctionNameTableEntry s_functionNames[eTableSize];

private:
  void installAt(int id, const Function &function);
  MemoryManager &manager() const;

  MemoryManager *m_memoryManager;
  const Function *m_functionTable[eTableSize];
};

} // namespace kestro
