/*
 * Turns result events into a fragment value, in one of two states. At first m_tree is null and
 * plain text gathers in m_text. An event that needs a tree goes through tree(), which creates the
 * document, the fragment and the builder and replays the text; later events are passed on to that
 * builder. takeResult() hands over either the string or the tree.
 */
#include "kestro/engine/ResultTreeFragBuilder.hpp"

#include "kestro/dom/KestroSourceTreeDocument.hpp"
#include "kestro/dom/KestroSourceTreeDocumentFragment.hpp"
#include "kestro/engine/XResultTreeFrag.hpp"
#include "kestro/foundation/KestroDOMException.hpp"

namespace kestro {

ResultTreeFragBuilder::ResultTreeFragBuilder(MemoryManager &manager)
    : FormatterListener(OUTPUT_METHOD_DOM), m_manager(manager), m_text(manager) {}

ResultTreeFragBuilder::~ResultTreeFragBuilder() {
  // The builder points into the tree, and the fragment's nodes live in the document.
  m_tree.reset();
  m_fragment.reset();
  m_document.reset();
}

FormatterToSourceTree &ResultTreeFragBuilder::tree() {
  if (m_tree == nullptr) {
    m_document = XResultTreeFrag::createDocument(m_manager);
    m_fragment = std::make_unique<KestroSourceTreeDocumentFragment>(m_manager, *m_document);
    m_tree = std::make_unique<FormatterToSourceTree>(m_document.get(), m_fragment.get(), m_manager);
    m_tree->setPrefixResolver(getPrefixResolver());
    // Sent from here because a startDocument that reached the listener before there was a tree was
    // dropped.
    m_tree->startDocument();
    // The collected text goes in before the event that asked for the tree, which keeps the content
    // in its original order.
    if (!m_text.empty()) {
      m_tree->characters(m_text.c_str(), m_text.length());
      m_text.clear();
    }
  }
  return *m_tree;
}

void ResultTreeFragBuilder::characters(const KestroDOMChar *const chars, const size_type length) {
  if (m_tree != nullptr) {
    m_tree->characters(chars, length);
    return;
  }
  // Checked before the cast below, which could cut the length short if the string's size type is
  // the narrower one.
  if (length >= KestroDOMString::npos) {
    throw KestroDOMException(KestroDOMException::DOMSTRING_SIZE_ERR);
  }
  m_text.append(chars, static_cast<KestroDOMString::size_type>(length));
}

void ResultTreeFragBuilder::cdata(const KestroDOMChar *const chars, const size_type length) {
  // A tree keeps CDATA as plain text, so it stays text here too.
  characters(chars, length);
}

void ResultTreeFragBuilder::charactersRaw(const KestroDOMChar *const chars,
                                          const size_type length) {
  // Raw text forces a tree because m_text cannot record which part of it was raw.
  tree().charactersRaw(chars, length);
}

void ResultTreeFragBuilder::ignorableWhitespace(const KestroDOMChar *const chars,
                                                const size_type length) {
  tree().ignorableWhitespace(chars, length);
}

void ResultTreeFragBuilder::comment(const KestroDOMChar *const data) { tree().comment(data); }

void ResultTreeFragBuilder::processingInstruction(const KestroDOMChar *const target,
                                                  const KestroDOMChar *const data) {
  tree().processingInstruction(target, data);
}

void ResultTreeFragBuilder::entityReference(const KestroDOMChar *const name) {
  // A tree keeps no entity references.
  if (m_tree != nullptr) {
    m_tree->entityReference(name);
  }
}

void ResultTreeFragBuilder::startElement(const KestroDOMChar *const name,
                                         AttributeListType &attrs) {
  tree().startElement(name, attrs);
}

void ResultTreeFragBuilder::endElement(const KestroDOMChar *const name) { tree().endElement(name); }

void ResultTreeFragBuilder::startDocument() {
  // Document events do not call for a tree, so content that has only text around them still ends
  // as a plain string.
  if (m_tree != nullptr) {
    m_tree->startDocument();
  }
}

void ResultTreeFragBuilder::endDocument() {
  if (m_tree != nullptr) {
    m_tree->endDocument();
  }
}

void ResultTreeFragBuilder::resetDocument() {
  if (m_tree != nullptr) {
    m_tree->resetDocument();
  }
}

void ResultTreeFragBuilder::setDocumentLocator(const tovra::Locator *const locator) {
  if (m_tree != nullptr) {
    m_tree->setDocumentLocator(locator);
  }
}

XObjectPtr ResultTreeFragBuilder::takeResult() {
  // Content that wrote nothing takes this path too and gives a fragment with empty text.
  if (m_tree == nullptr) {
    return XObjectPtr(new XResultTreeFrag(std::move(m_text), m_manager));
  }
  // The builder points into the document and the fragment, so it goes before they change owner.
  // Both are moved together because the fragment's nodes live in the document.
  m_tree.reset();
  return XObjectPtr(new XResultTreeFrag(std::move(m_document), std::move(m_fragment), m_manager));
}

} // namespace kestro
