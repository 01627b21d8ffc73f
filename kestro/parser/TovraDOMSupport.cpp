/*
 * Answers questions about documents that belong to one liaison. An entity lookup goes from the
 * node-model document to its wrapper, then to the parser document type and its entity map, and the
 * result is pooled in that wrapper. Document order is delegated to DOMServices.
 */
#include "kestro/parser/TovraDOMSupport.hpp"

#include "kestro/dom/DOMServices.hpp"
#include "kestro/parser/TovraDocumentWrapper.hpp"
#include "kestro/parser/TovraParserLiaison.hpp"
#include "tovra/dom/DOMDocument.hpp"
#include "tovra/dom/DOMDocumentType.hpp"
#include "tovra/dom/DOMEntity.hpp"
#include "tovra/dom/DOMNamedNodeMap.hpp"

namespace kestro {

namespace {

bool isEmpty(const tovra::XMLCh *text) { return text == nullptr || text[0] == 0; }

} // namespace

TovraDOMSupport::~TovraDOMSupport() = default;

void TovraDOMSupport::reset() {}

const KestroDOMString &TovraDOMSupport::getUnparsedEntityURI(const KestroDOMString &name,
                                                             const KestroDocument &document) const {
  // Null means that the liaison does not know the document; the answer is then the shared empty
  // string, not an exception.
  TovraDocumentWrapper *const wrapper = m_liaison.mapDocumentToWrapper(&document);
  if (wrapper == nullptr) {
    return DOMServices::s_emptyString;
  }
  const tovra::DOMDocumentType *const doctype = wrapper->getTovraDocument()->getDoctype();
  if (doctype == nullptr) {
    return DOMServices::s_emptyString;
  }
  const tovra::DOMNode *const node = doctype->getEntities()->getNamedItem(name.c_str());
  if (node == nullptr || node->getNodeType() != tovra::DOMNode::ENTITY_NODE) {
    return DOMServices::s_emptyString;
  }
  const auto *const entity = static_cast<const tovra::DOMEntity *>(node);
  // In XML, only an unparsed entity names a notation, so a parsed entity is answered like an
  // undeclared one.
  if (isEmpty(entity->getNotationName())) {
    return DOMServices::s_emptyString;
  }
  const tovra::XMLCh *const systemId = entity->getSystemId();
  // Pooling lets a reference be returned; it lasts until the wrapper clears its pool. With system
  // identifier "pic.gif" the result is "pic.gif"; the public identifier is used only when the
  // system one is null or empty.
  return wrapper->getPooledString(!isEmpty(systemId) ? systemId : entity->getPublicId());
}

bool TovraDOMSupport::isNodeAfter(const KestroNode &node1, const KestroNode &node2) const {
  return DOMServices::isNodeAfter(node1, node2);
}

} // namespace kestro
