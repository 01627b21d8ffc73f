/*
 * Builds a node-set of `token` elements in a private document. create() makes the object,
 * addToken() feeds events to the builder, which appends to the fragment, and finish() lists the
 * fragment's children as the set's nodes. Until finish() runs, nodeset(), item() and getLength()
 * do not show newly added tokens.
 */
#include "kestro/extensions/KestroTokenFragmentXNodeSet.hpp"

#include "kestro/dom/KestroSourceTreeDocument.hpp"
#include "kestro/dom/KestroSourceTreeDocumentFragment.hpp"
#include "tovra/sax/AttributeList.hpp"

#include <new>

namespace kestro {

namespace {

constexpr KestroDOMChar s_tokenName[] = u"token";

// Token elements carry no attributes.
class NoAttributes : public tovra::AttributeList {
public:
  tovra::XMLSize_t getLength() const override { return 0; }
  const tovra::XMLCh *getName(tovra::XMLSize_t) const override { return nullptr; }
  const tovra::XMLCh *getType(tovra::XMLSize_t) const override { return nullptr; }
  const tovra::XMLCh *getValue(tovra::XMLSize_t) const override { return nullptr; }
  const tovra::XMLCh *getType(const tovra::XMLCh *) const override { return nullptr; }
  const tovra::XMLCh *getValue(const tovra::XMLCh *) const override { return nullptr; }
  const tovra::XMLCh *getValue(const char *) const override { return nullptr; }
};

} // namespace

KestroTokenFragmentXNodeSet *KestroTokenFragmentXNodeSet::create(MemoryManager &manager) {
  void *const storage = manager.allocate(sizeof(KestroTokenFragmentXNodeSet));
  try {
    return new (storage) KestroTokenFragmentXNodeSet(manager);
  } catch (...) {
    // The constructor threw, so there is no object to destroy, only raw storage to return.
    manager.deallocate(storage);
    throw;
  }
}

KestroSourceTreeDocumentFragment *
KestroTokenFragmentXNodeSet::createFragment(MemoryManager &manager,
                                            KestroSourceTreeDocument &document) {
  void *const storage = manager.allocate(sizeof(KestroSourceTreeDocumentFragment));
  try {
    return new (storage) KestroSourceTreeDocumentFragment(manager, document);
  } catch (...) {
    manager.deallocate(storage);
    // When a member initialiser throws, the class destructor does not run, so the document made
    // just before has to be destroyed here.
    KestroSourceTreeDocument::destroy(&document);
    throw;
  }
}

// Each member is built from the ones before it, so their declaration order in the class must not
// change.
KestroTokenFragmentXNodeSet::KestroTokenFragmentXNodeSet(MemoryManager &manager)
    : XNodeSetBase(manager), m_document(KestroSourceTreeDocument::create(manager, false)),
      m_fragment(createFragment(manager, *m_document)), m_builder(m_document, m_fragment, manager),
      m_nodes(manager) {}

KestroTokenFragmentXNodeSet::~KestroTokenFragmentXNodeSet() {
  MemoryManager &manager = getMemoryManager();
  // The list points at nodes of the document, so it is emptied first; the fragment goes before the
  // document it was built on.
  m_nodes.clear();
  m_fragment->~KestroSourceTreeDocumentFragment();
  manager.deallocate(m_fragment);
  KestroSourceTreeDocument::destroy(m_document);
}

void KestroTokenFragmentXNodeSet::addToken(const KestroDOMChar *units,
                                           KestroDOMString::size_type length) {
  NoAttributes none;
  m_builder.startElement(s_tokenName, none);
  if (length != 0) {
    m_builder.characters(units, length);
  }
  m_builder.endElement(s_tokenName);
}

void KestroTokenFragmentXNodeSet::finish() {
  // Clearing first lets finish() be called again after more tokens without listing nodes twice.
  m_nodes.clear();
  for (KestroNode *child = m_fragment->getFirstChild(); child != nullptr;
       child = child->getNextSibling()) {
    m_nodes.addNode(child);
  }
  // Sibling order is already document order, so the list is marked and not sorted.
  m_nodes.setDocumentOrder();
  clearCachedValues();
}

void KestroTokenFragmentXNodeSet::dereferenced() {
  // Fetched before the destructor, after which no member may be used. The storage must have come
  // from this manager, as create() ensures.
  MemoryManager &manager = getMemoryManager();
  this->~KestroTokenFragmentXNodeSet();
  manager.deallocate(this);
}

} // namespace kestro
