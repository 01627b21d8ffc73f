/*
 * Implements a fragment value that may exist as text, as a tree, or as both, each form made from
 * the other when first needed. The string, number and length conversions go through str(), which
 * collects the tree's text once into m_text. Requests for the tree go through rtree(), which calls
 * buildTree() when there is none. The constructors set either m_hasText or m_fragment, so the
 * source of a conversion is there when it runs.
 */
#include "kestro/engine/XResultTreeFrag.hpp"

#include "kestro/dom/DOMServices.hpp"
#include "kestro/dom/FormatterToSourceTree.hpp"
#include "kestro/dom/KestroSourceTreeDocument.hpp"
#include "kestro/dom/KestroSourceTreeDocumentFragment.hpp"
#include "kestro/foundation/DoubleSupport.hpp"
#include "kestro/serializer/FormatterListener.hpp"
#include "kestro/xpath/XObjectTypeCallback.hpp"

namespace kestro {

XResultTreeFrag::XResultTreeFrag(std::unique_ptr<KestroSourceTreeDocument> document,
                                 std::unique_ptr<KestroSourceTreeDocumentFragment> fragment,
                                 MemoryManager &manager)
    : XObject(eTypeResultTreeFrag, manager), m_document(std::move(document)),
      m_fragment(std::move(fragment)), m_text(manager) {}

XResultTreeFrag::XResultTreeFrag(KestroDOMString &&text, MemoryManager &manager)
    : XObject(eTypeResultTreeFrag, manager), m_text(std::move(text)), m_hasText(true) {}

std::unique_ptr<KestroSourceTreeDocument> XResultTreeFrag::createDocument(MemoryManager &manager) {
  return std::make_unique<KestroSourceTreeDocument>(manager, false, s_poolBlockSize, s_poolBuckets,
                                                    s_poolBucketSize, s_poolBlockSize,
                                                    s_poolBuckets, s_poolBucketSize);
}

// Builds into local pointers and moves them to the members at the end, so an exception on the way
// leaves the value as text without a tree. Empty text gives a fragment with no children.
void XResultTreeFrag::buildTree() const {
  MemoryManager &manager = getMemoryManager();
  std::unique_ptr<KestroSourceTreeDocument> document = createDocument(manager);
  auto fragment = std::make_unique<KestroSourceTreeDocumentFragment>(manager, *document);
  if (!m_text.empty()) {
    FormatterToSourceTree builder(document.get(), fragment.get(), manager);
    builder.startDocument();
    builder.characters(m_text.c_str(), m_text.length());
    builder.endDocument();
  }
  m_document = std::move(document);
  m_fragment = std::move(fragment);
}

XResultTreeFrag::~XResultTreeFrag() {
  // The fragment's nodes live in the document; the fragment goes first.
  m_fragment.reset();
  m_document.reset();
}

// The object must have been created with new, and nothing may touch it after this call.
void XResultTreeFrag::dereferenced() { delete this; }

const KestroDOMString &XResultTreeFrag::getTypeString() const {
  return s_resultTreeFragmentString;
}

double XResultTreeFrag::num() const { return DoubleSupport::toDouble(str(), getMemoryManager()); }

double XResultTreeFrag::num(XPathExecutionContext &) const { return num(); }

// True even for an empty fragment: XSLT 1.0 converts it like a node-set that holds one root node.
bool XResultTreeFrag::boolean(XPathExecutionContext &) const { return true; }

const KestroDOMString &XResultTreeFrag::str() const {
  // A flag is needed because the text of a tree may be empty, which the string alone could not
  // tell from text not yet collected.
  if (!m_hasText) {
    DOMServices::getNodeData(*m_fragment, m_text);
    m_hasText = true;
  }
  return m_text;
}

const KestroDOMString &XResultTreeFrag::str(XPathExecutionContext &) const { return str(); }

void XResultTreeFrag::str(KestroDOMString &theBuffer) const { theBuffer.append(str()); }

void XResultTreeFrag::str(XPathExecutionContext &, KestroDOMString &theBuffer) const {
  theBuffer.append(str());
}

void XResultTreeFrag::str(FormatterListener &formatterListener, MemberFunctionPtr function) const {
  const KestroDOMString &text = str();
  if (!text.empty()) {
    (formatterListener.*function)(text.c_str(), text.length());
  }
}

void XResultTreeFrag::str(XPathExecutionContext &, FormatterListener &formatterListener,
                          MemberFunctionPtr function) const {
  str(formatterListener, function);
}

double XResultTreeFrag::stringLength(XPathExecutionContext &) const {
  return static_cast<double>(str().length());
}

const KestroDocumentFragment &XResultTreeFrag::rtree() const {
  // The tree is built at most once, so the returned reference holds for the life of the value.
  if (m_fragment == nullptr) {
    buildTree();
  }
  return *m_fragment;
}

void XResultTreeFrag::ProcessXObjectTypeCallback(XObjectTypeCallback &callback) const {
  // Called for its effect: a value still held as text has no m_fragment to dereference below.
  rtree();
  callback.visitResultTreeFragment(*this, static_cast<const KestroDocumentFragment &>(*m_fragment));
}

void XResultTreeFrag::ProcessXObjectTypeCallback(XObjectTypeCallback &callback) {
  // The callback gets the fragment as non-const here, yet the tree has to exist first in the same
  // way.
  rtree();
  callback.visitResultTreeFragment(*this, static_cast<KestroDocumentFragment &>(*m_fragment));
}

} // namespace kestro
