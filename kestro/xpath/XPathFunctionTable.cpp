#include "kestro/xpath/XPathFunctionTable.hpp"

namespace kestro {

namespace {

constexpr XPathFunctionTable::size_type lengthOf(const KestroDOMChar *text) {
  XPathFunctionTable::size_type length = 0;
  while (text[length] != 0) {
    ++length;
  }
  return length;
}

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
  for (const Function *&slot : m_functionTable) {
    slot = nullptr;
  }
}

KestroDOMString &XPathFunctionTable::idToName(int id, KestroDOMString &result) const {
  if (id >= 0 && id < eTableSize) {
    result.assign(s_functionNames[id].m_name, s_functionNames[id].m_size);
  }
  return result;
}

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
