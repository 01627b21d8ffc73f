/*
 * Keeps one function object per XPath or XSLT function name and finds it by id, the position of
 * the name in a fixed sorted array. Lookups by name go through getFunctionIndex; its -1 makes
 * InstallFunction and get throw and UninstallFunction return false. The table owns the clones that
 * installAt puts in the slots and destroys them with the manager set at that moment, so the
 * manager must not change while slots are filled.
 */
#include "kestro/xpath/XPathFunctionTable.hpp"

#include "kestro/foundation/KestroMemMgrs.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/foundation/KestroXPathException.hpp"
#include "kestro/xpath/FunctionConcat.hpp"
#include "kestro/xpath/FunctionContains.hpp"
#include "kestro/xpath/FunctionID.hpp"
#include "kestro/xpath/FunctionLang.hpp"
#include "kestro/xpath/FunctionNamespaceURI.hpp"
#include "kestro/xpath/FunctionNormalizeSpace.hpp"
#include "kestro/xpath/FunctionNotImplemented.hpp"
#include "kestro/xpath/FunctionStartsWith.hpp"
#include "kestro/xpath/FunctionString.hpp"
#include "kestro/xpath/FunctionSubstring.hpp"
#include "kestro/xpath/FunctionSubstringAfter.hpp"
#include "kestro/xpath/FunctionSubstringBefore.hpp"
#include "kestro/xpath/FunctionTranslate.hpp"

#include <new>

namespace kestro {

namespace {

constexpr XPathFunctionTable::size_type lengthOf(const KestroDOMChar *text) {
  XPathFunctionTable::size_type length = 0;
  while (text[length] != 0) {
    ++length;
  }
  return length;
}

// Stores the length beside the name, computed at compile time, so that getFunctionIndex can
// compare lengths without scanning.
#define KESTRO_FUNCTION_NAME(text)                                                                 \
  { text, lengthOf(text) }

} // namespace

// Ordered by length and then by code unit: getFunctionIndex searches it by halves,
// and the position of a name is its id.
const XPathFunctionTable::FunctionNameTableEntry
    XPathFunctionTable::s_functionNames[XPathFunctionTable::eTableSize] = {
        KESTRO_FUNCTION_NAME(u"id"),
        KESTRO_FUNCTION_NAME(u"key"),
        KESTRO_FUNCTION_NAME(u"not"),
        KESTRO_FUNCTION_NAME(u"sum"),
        KESTRO_FUNCTION_NAME(u"lang"),
        KESTRO_FUNCTION_NAME(u"last"),
        KESTRO_FUNCTION_NAME(u"name"),
        KESTRO_FUNCTION_NAME(u"true"),
        KESTRO_FUNCTION_NAME(u"count"),
        KESTRO_FUNCTION_NAME(u"false"),
        KESTRO_FUNCTION_NAME(u"floor"),
        KESTRO_FUNCTION_NAME(u"round"),
        KESTRO_FUNCTION_NAME(u"concat"),
        KESTRO_FUNCTION_NAME(u"number"),
        KESTRO_FUNCTION_NAME(u"string"),
        KESTRO_FUNCTION_NAME(u"boolean"),
        KESTRO_FUNCTION_NAME(u"ceiling"),
        KESTRO_FUNCTION_NAME(u"current"),
        KESTRO_FUNCTION_NAME(u"contains"),
        KESTRO_FUNCTION_NAME(u"document"),
        KESTRO_FUNCTION_NAME(u"position"),
        KESTRO_FUNCTION_NAME(u"substring"),
        KESTRO_FUNCTION_NAME(u"translate"),
        KESTRO_FUNCTION_NAME(u"local-name"),
        KESTRO_FUNCTION_NAME(u"generate-id"),
        KESTRO_FUNCTION_NAME(u"starts-with"),
        KESTRO_FUNCTION_NAME(u"format-number"),
        KESTRO_FUNCTION_NAME(u"namespace-uri"),
        KESTRO_FUNCTION_NAME(u"string-length"),
        KESTRO_FUNCTION_NAME(u"normalize-space"),
        KESTRO_FUNCTION_NAME(u"substring-after"),
        KESTRO_FUNCTION_NAME(u"system-property"),
        KESTRO_FUNCTION_NAME(u"substring-before"),
        KESTRO_FUNCTION_NAME(u"element-available"),
        KESTRO_FUNCTION_NAME(u"function-available"),
        KESTRO_FUNCTION_NAME(u"unparsed-entity-uri"),
};

#undef KESTRO_FUNCTION_NAME

XPathFunctionTable::XPathFunctionTable() : m_memoryManager(nullptr) {
  // The slots must be null before anything else happens, because installAt and DestroyTable hand
  // whatever a slot holds to Function::destroy.
  for (const Function *&slot : m_functionTable) {
    slot = nullptr;
  }
}

XPathFunctionTable::XPathFunctionTable(bool createTable) : XPathFunctionTable() {
  if (createTable) {
    // The delegated constructor has finished by now, so the destructor still runs when CreateTable
    // throws; it then finds slots that are already empty.
    CreateTable();
  }
}

XPathFunctionTable::~XPathFunctionTable() { DestroyTable(); }

MemoryManager &XPathFunctionTable::manager() const {
  return m_memoryManager != nullptr ? *m_memoryManager : KestroMemMgrs::getDefault();
}

// Clones before touching the slot, so a failed clone leaves the old function in place, and
// installing the very function that is in the slot works. `id` is not checked: it must lie in 0 to
// 35.
void XPathFunctionTable::installAt(int id, const Function &function) {
  MemoryManager &memoryManager = manager();
  Function *copy = function.clone(memoryManager);
  if (copy == nullptr) {
    throw std::bad_alloc();
  }
  const Function *previous = m_functionTable[id];
  m_functionTable[id] = copy;
  Function::destroy(previous, memoryManager);
}

void XPathFunctionTable::CreateTable() {
  try {
    installAt(getFunctionIndex(u"id"), FunctionID());
    installAt(getFunctionIndex(u"lang"), FunctionLang());
    installAt(getFunctionIndex(u"concat"), FunctionConcat());
    installAt(getFunctionIndex(u"string"), FunctionString());
    installAt(getFunctionIndex(u"contains"), FunctionContains());
    installAt(getFunctionIndex(u"substring"), FunctionSubstring());
    installAt(getFunctionIndex(u"translate"), FunctionTranslate());
    installAt(getFunctionIndex(u"starts-with"), FunctionStartsWith());
    installAt(getFunctionIndex(u"namespace-uri"), FunctionNamespaceURI());
    installAt(getFunctionIndex(u"normalize-space"), FunctionNormalizeSpace());
    installAt(getFunctionIndex(u"substring-after"), FunctionSubstringAfter());
    installAt(getFunctionIndex(u"substring-before"), FunctionSubstringBefore());
    // Fills what is still empty, which is 24 of the 36 slots in a fresh table. Names such as
    // `count` and `not` get a placeholder too, although the expression parser finds them in its
    // keyword table first and writes an op code of their own instead of opFunction.
    for (int id = 0; id < eTableSize; ++id) {
      if (m_functionTable[id] == nullptr) {
        installAt(id, FunctionNotImplemented(s_functionNames[id].m_name));
      }
    }
  } catch (...) {
    DestroyTable();
    throw;
  }
}

void XPathFunctionTable::DestroyTable() {
  MemoryManager &memoryManager = manager();
  for (const Function *&slot : m_functionTable) {
    Function::destroy(slot, memoryManager);
    slot = nullptr;
  }
}

void XPathFunctionTable::InstallFunction(const KestroDOMString &name, const Function &function) {
  const int id = getFunctionIndex(name);
  if (id == -1) {
    KestroDOMString message(manager());
    KestroMessageLoader::getMessage(message, KestroMessages::FunctionNotKnownXPathFunction_1Param,
                                    name);
    throw KestroXPathException(message, manager());
  }
  installAt(id, function);
}

void XPathFunctionTable::InstallFunction(const KestroDOMChar *name, const Function &function) {
  InstallFunction(KestroDOMString(name, manager()), function);
}

bool XPathFunctionTable::UninstallFunction(const KestroDOMString &name) {
  const int id = getFunctionIndex(name);
  if (id == -1) {
    return false;
  }
  const Function *previous = m_functionTable[id];
  // Emptied before the object goes, so the slot does not point at a destroyed function. A known
  // name whose slot was already empty also gives true.
  m_functionTable[id] = nullptr;
  Function::destroy(previous, manager());
  return true;
}

bool XPathFunctionTable::UninstallFunction(const KestroDOMChar *name) {
  return UninstallFunction(KestroDOMString(name, manager()));
}

const Function *XPathFunctionTable::get(const KestroDOMString &name,
                                        const tovra::Locator *locator) const {
  const int id = getFunctionIndex(name);
  if (id == -1) {
    KestroDOMString message(manager());
    KestroMessageLoader::getMessage(message, KestroMessages::FunctionNumberNotAvailable_1Param,
                                    name);
    throw KestroXPathException(message, manager(), locator);
  }
  // Null for a known name whose slot is empty; only an unknown name is an error here.
  return m_functionTable[id];
}

KestroDOMString &XPathFunctionTable::idToName(int id, KestroDOMString &result) const {
  if (id >= 0 && id < eTableSize) {
    result.assign(s_functionNames[id].m_name, s_functionNames[id].m_size);
  }
  return result;
}

// Binary search by length, then by code unit. `lang` is compared with `current` at 17, `count` at
// 8, `sum` at 3 and `last` at 5, and found at 4. Just `length` units of `name` are read, so it
// need not end in a zero.
int XPathFunctionTable::getFunctionIndex(const KestroDOMChar *name, size_type length) {
  int low = 0;
  int high = eTableSize - 1;
  while (low <= high) {
    const int middle = low + (high - low) / 2;
    const FunctionNameTableEntry &entry = s_functionNames[middle];
    int order = 0;
    if (length < entry.m_size) {
      order = -1;
    } else if (length > entry.m_size) {
      order = 1;
    } else {
      for (size_type i = 0; i < length && order == 0; ++i) {
        if (name[i] != entry.m_name[i]) {
          order = name[i] < entry.m_name[i] ? -1 : 1;
        }
      }
    }
    if (order == 0) {
      return middle;
    }
    if (order < 0) {
      high = middle - 1;
    } else {
      low = middle + 1;
    }
  }
  return -1;
}

} // namespace kestro
