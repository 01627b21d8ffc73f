// A document type node.
#pragma once

#include "kestro/dom/KestroNode.hpp"

namespace kestro {

/// A document type node.
class KestroDocumentType : public KestroNode {
public:
  ~KestroDocumentType() override;

  virtual const KestroDOMString &getName() const = 0;
  // Only a forward declaration of KestroNamedNodeMap arrives through KestroNode.hpp, so code that
  // calls methods on this map must include the map's own header.
  virtual const KestroNamedNodeMap *getEntities() const = 0;
  virtual const KestroNamedNodeMap *getNotations() const = 0;
  virtual const KestroDOMString &getPublicId() const = 0;
  virtual const KestroDOMString &getSystemId() const = 0;
  virtual const KestroDOMString &getInternalSubset() const = 0;

protected:
  KestroDocumentType() = default;
  // Copying is protected so that outside code cannot slice a node through a reference to this
  // interface.
  KestroDocumentType(const KestroDocumentType &) = default;
  KestroDocumentType &operator=(const KestroDocumentType &) = default;
};

} // namespace kestro
