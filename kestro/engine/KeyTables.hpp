// The key tables of one transform.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"

#include <memory>
#include <unordered_map>
#include <vector>

namespace tovra {
class Locator;
}

namespace kestro {

class ElemKey;
class KeyTable;
class KestroNode;
class KestroQName;
class MutableNodeRefList;
class StylesheetExecutionContext;
class StylesheetRoot;

/// What key() looks up during one transform: one KeyTable per indexed tree, made the
/// first time a key is asked of a node of that tree and kept until clear(). The
/// compiled stylesheet holds only the declarations; the tables are per run.
///
/// The indexed tree of a node is its document; a node of a result tree fragment is
/// indexed within its fragment only. A fragment lives no longer than its value, so its
/// table is not kept beyond the lookup that made it (a later fragment may take the
/// same storage): the documents' tables are the ones that must not be built twice.
class KeyTables {
public:
  KeyTables();
  ~KeyTables();

  KeyTables(const KeyTables &) = delete;
  KeyTables &operator=(const KeyTables &) = delete;

  /// Adds the nodes of the tree of `node` whose key `name` has `value` to `result`,
  /// keeping it in document order without duplicates. An undeclared name is reported
  /// through the context (which throws).
  void getNodeSetByKey(KestroNode &node, const KestroQName &name, const KestroDOMString &value,
                       StylesheetExecutionContext &executionContext,
                       const tovra::Locator *locator, MutableNodeRefList &result);

  /// Drops every table.
  void clear();

  /// The root of the tree `node` is indexed in: its document, or the fragment it lies
  /// in when the document only carries fragments.
  static KestroNode *getKeyRoot(KestroNode &node);

  /// Every xsl:key of the stylesheet, all modules, in declaration order.
  static void collectDeclarations(const StylesheetRoot &root,
                                  std::vector<const ElemKey *> &declarations);

private:
  std::unordered_map<const KestroNode *, std::unique_ptr<KeyTable>> m_tables;
  const StylesheetRoot *m_declarationsOf = nullptr;
  std::vector<const ElemKey *> m_declarations;
};

} // namespace kestro
