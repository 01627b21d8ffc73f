// Builds the value of a variable, parameter or function result that has content.
#pragma once

#include "kestro/dom/FormatterToSourceTree.hpp"
#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/serializer/FormatterListener.hpp"
#include "kestro/xpath/XObjectPtr.hpp"

#include <memory>

namespace kestro {

class KestroSourceTreeDocument;
class KestroSourceTreeDocumentFragment;

/// A result-event listener that turns what an instruction's content writes into a
/// result tree fragment. Nearly all such content writes text or nothing at all, and a
/// fragment of text alone needs no tree until someone walks it: the listener collects
/// text, and builds a document only when the first event arrives that text cannot
/// represent (an element, a comment, a processing instruction, raw or ignorable text).
/// The tree it builds then is the tree the text would have made.
class ResultTreeFragBuilder : public FormatterListener {
public:
  explicit ResultTreeFragBuilder(MemoryManager &manager);
  ~ResultTreeFragBuilder() override;

  void characters(const KestroDOMChar *const chars, const size_type length) override;
  void charactersRaw(const KestroDOMChar *const chars, const size_type length) override;
  void cdata(const KestroDOMChar *const chars, const size_type length) override;
  void ignorableWhitespace(const KestroDOMChar *const chars, const size_type length) override;
  void comment(const KestroDOMChar *const data) override;
  void processingInstruction(const KestroDOMChar *const target,
                             const KestroDOMChar *const data) override;
  void entityReference(const KestroDOMChar *const name) override;
  void startElement(const KestroDOMChar *const name, AttributeListType &attrs) override;
  void endElement(const KestroDOMChar *const name) override;
  void startDocument() override;
  void endDocument() override;
  void resetDocument() override;
  void setDocumentLocator(const tovra::Locator *const locator) override;

  /// The fragment built so far; the listener is spent afterwards.
  XObjectPtr takeResult();

private:
  /// The tree builder, made (and fed the text collected so far) on first need.
  FormatterToSourceTree &tree();

  MemoryManager &m_manager;
  KestroDOMString m_text;
  std::unique_ptr<KestroSourceTreeDocument> m_document;
  std::unique_ptr<KestroSourceTreeDocumentFragment> m_fragment;
  std::unique_ptr<FormatterToSourceTree> m_tree;
};

} // namespace kestro
