// Prefix bindings gathered from every declaration in a document.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/KestroMap.hpp"
#include "kestro/foundation/KestroVector.hpp"
#include "kestro/xpath/PrefixResolver.hpp"

namespace kestro {

class KestroAttr;
class KestroDocument;
class KestroNode;

/// Answers a prefix from the namespace declarations found anywhere in a document, so
/// that expressions over a document can use the prefixes its author used. The
/// document is read once, at construction. Where one prefix is declared more than once
/// the virtual duplicateBinding decides; by default the first declaration in document
/// order wins. The unprefixed declarations are recorded under the name "xmlns".
class KestroDocumentPrefixResolver : public PrefixResolver {
public:
  using AttributeVectorType = KestroVector<const KestroAttr *>;
  using NamespacesMapType = KestroMap<KestroDOMString, AttributeVectorType>;

  KestroDocumentPrefixResolver(const KestroDocument *document, const KestroDOMString &uri,
                               MemoryManager &manager = KestroMemMgrs::getDefault());
  ~KestroDocumentPrefixResolver() override;

  const KestroDOMString *getNamespaceForPrefix(const KestroDOMString &prefix) const override;
  const KestroDOMString &getURI() const override { return m_uri; }

protected:
  /// The binding chosen among several declarations of one prefix (never empty).
  virtual const KestroDOMString *duplicateBinding(const AttributeVectorType &declarations) const;

private:
  void collect(const KestroNode &element);

  NamespacesMapType m_namespaces;
  KestroDOMString m_uri;
};

} // namespace kestro
