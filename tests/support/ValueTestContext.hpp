// A small concrete execution context for tests of values and node lists.
#pragma once

#include "kestro/dom/DOMServices.hpp"
#include "kestro/dom/KestroText.hpp"
#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/foundation/KestroMemMgrs.hpp"
#include "kestro/xpath/MutableNodeRefList.hpp"
#include "kestro/xpath/XObject.hpp"
#include "kestro/xpath/XObjectFactory.hpp"
#include "kestro/xpath/XObjectPtr.hpp"
#include "kestro/xpath/XPathExecutionContext.hpp"
#include "kestro/xpath/XUnknown.hpp"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestro::testing {

/// Brings up the static strings values and string values of nodes use, for the
/// lifetime of a test suite.
class ValueTestStatics {
public:
  // Create this before the first value or context and keep it until the last one is gone. The
  // destructor terminates in the reverse order of these calls.
  ValueTestStatics() {
    MemoryManager &manager = KestroMemMgrs::getDefault();
    DOMServices::initialize(manager);
    XObject::initialize(manager);
    XUnknown::initialize(manager);
  }
  ~ValueTestStatics() {
    XUnknown::terminate();
    XObject::terminate();
    DOMServices::terminate();
  }
  // A copy would run the terminate calls a second time.
  ValueTestStatics(const ValueTestStatics &) = delete;
  ValueTestStatics &operator=(const ValueTestStatics &) = delete;
};

/// Implements just what values and node lists ask of a context: document order
/// through DOMServices, scratch strings and node lists from pools that count what
/// is out, and optional stripping of whitespace-only text. Everything else is
/// answered with nothing or refused.
class ValueTestContext : public XPathExecutionContext {
public:
  explicit ValueTestContext(XObjectFactory *factory = nullptr,
                            MemoryManager &manager = KestroMemMgrs::getDefault())
      : XPathExecutionContext(manager, factory) {}

  // Only the lists lying in the pool are destroyed here. A list still lent out is not tracked, so
  // each one has to be returned before the context goes. Strings need no such care, because both
  // string vectors own theirs.
  ~ValueTestContext() override {
    for (MutableNodeRefList *list : m_spareLists) {
      MutableNodeRefList::destroy(list);
    }
  }

  /// With stripping on, whitespace-only text nodes are left out of string values.
  void setStripWhitespace(bool strip) {
    // The two settings change together: m_stripWhitespace decides what shouldStripSourceNode
    // answers, and the flag in the base class tells that there are strip conditions at all.
    m_stripWhitespace = strip;
    setHasPreserveOrStripSpaceConditions(strip);
  }

  // This and outstandingLists are balances: they go up on a borrow and down on a return, so 0
  // after a computation means that it gave everything back. stringsBorrowed only grows.
  int outstandingStrings() const { return m_stringsOut; }
  int outstandingLists() const { return m_listsOut; }
  int stringsBorrowed() const { return m_stringsBorrowed; }
  int nodeAfterCalls() const { return m_nodeAfterCalls; }
  /// How often a text node's stripping was asked: once per text node visited while
  /// computing string values with stripping on.
  int stripQueries() const { return m_stripQueries; }
  // Leaves the balances alone. Zeroing them while a string is out would take the count to -1 on
  // its release.
  void resetCounters() {
    m_nodeAfterCalls = 0;
    m_stripQueries = 0;
  }

  void problem(eSource, eClassification, const KestroDOMString &, const KestroNode *) override {}
  void problem(eSource, eClassification, const KestroDOMString &, const Locator *,
               const KestroNode *) override {}
  // The query is counted before the setting is looked at, so a call made with stripping off counts
  // too.
  bool shouldStripSourceNode(const KestroText &node) override {
    ++m_stripQueries;
    return m_stripWhitespace && isXMLWhitespace(node.getData());
  }
  void reset() override {}

  KestroNode *getCurrentNode() const override { return nullptr; }
  void pushCurrentNode(KestroNode *) override {}
  void popCurrentNode() override {}
  // Counts only the order questions that come through the context; code that calls DOMServices
  // directly is not seen here.
  bool isNodeAfter(const KestroNode &node1, const KestroNode &node2) const override {
    ++m_nodeAfterCalls;
    return DOMServices::isNodeAfter(node1, node2);
  }
  void pushContextNodeList(const NodeRefListBase &) override {}
  void popContextNodeList() override {}
  // Pushed lists are ignored, so the context list stays empty, and its length and every position
  // are 0.
  const NodeRefListBase &getContextNodeList() const override { return m_emptyList; }
  size_type getContextNodeListLength() const override { return 0; }
  size_type getContextNodeListPosition(const KestroNode &) const override { return 0; }
  bool elementAvailable(const KestroDOMString &, const Locator *) const override { return false; }
  bool elementAvailable(const KestroQName &) const override { return false; }
  bool functionAvailable(const KestroDOMString &, const Locator *) const override { return false; }
  bool functionAvailable(const KestroQName &) const override { return false; }
  // Throws instead of returning an empty value, so a test that strays into extension functions
  // fails visibly.
  XObjectPtr extFunction(const KestroDOMString &, const KestroDOMString &, KestroNode *,
                         const XObjectArgVectorType &, const Locator *) override {
    throw std::logic_error("no extension functions in the value test context");
  }
  KestroDocument *parseXML(MemoryManager &, const KestroDOMString &, const KestroDOMString &,
                           ErrorHandler *) const override {
    return nullptr;
  }

  // Reuses the list returned last, or creates one when the pool is empty. Borrow a and b, return
  // b, borrow again: the caller gets b, and two lists are out.
  MutableNodeRefList *borrowMutableNodeRefList() override {
    ++m_listsOut;
    if (!m_spareLists.empty()) {
      MutableNodeRefList *list = m_spareLists.back();
      m_spareLists.pop_back();
      return list;
    }
    return MutableNodeRefList::create(getMemoryManager());
  }
  // Clears the list before parking it, so the next borrower starts empty. The list is not checked
  // against those lent out: return each borrowed list exactly once, and do not use it afterwards.
  bool returnMutableNodeRefList(MutableNodeRefList *list) override {
    --m_listsOut;
    list->clear();
    m_spareLists.push_back(list);
    return true;
  }
  // Moves the owning pointer from the spare to the lent vector. The string object itself stays
  // where it is, so the returned reference holds while either vector grows, until the string is
  // released.
  KestroDOMString &getCachedString() override {
    ++m_stringsOut;
    ++m_stringsBorrowed;
    if (!m_spareStrings.empty()) {
      m_lentStrings.push_back(std::move(m_spareStrings.back()));
      m_spareStrings.pop_back();
    } else {
      m_lentStrings.push_back(std::make_unique<KestroDOMString>(getMemoryManager()));
    }
    return *m_lentStrings.back();
  }
  // Finds the string by address, not by content, since several lent strings may hold equal text. A
  // string that is not on loan from here gives false and changes nothing.
  bool releaseCachedString(KestroDOMString &text) override {
    for (auto it = m_lentStrings.begin(); it != m_lentStrings.end(); ++it) {
      if (it->get() == &text) {
        --m_stringsOut;
        text.clear();
        m_spareStrings.push_back(std::move(*it));
        // `it` now holds an emptied pointer, and erasing it invalidates the iterator, hence the
        // return right after.
        m_lentStrings.erase(it);
        return true;
      }
    }
    return false;
  }
  // Made outside the pool: the list is not counted in outstandingLists and does not come from the
  // spare ones.
  MutableNodeRefList *createMutableNodeRefList(MemoryManager &manager) const override {
    return MutableNodeRefList::create(manager);
  }
  // Leaves the caller's list as it was, so a key lookup finds no nodes.
  void getNodeSetByKey(KestroNode *, const KestroQName &, const KestroDOMString &, const Locator *,
                       MutableNodeRefList &) override {}
  void getNodeSetByKey(KestroNode *, const KestroDOMString &, const KestroDOMString &,
                       const Locator *, MutableNodeRefList &) override {}
  XObjectPtr getVariable(const KestroQName &, const Locator *) override { return XObjectPtr(); }
  const PrefixResolver *getPrefixResolver() const override { return nullptr; }
  void setPrefixResolver(const PrefixResolver *) override {}
  const KestroDOMString *getNamespaceForPrefix(const KestroDOMString &) const override {
    return nullptr;
  }
  const KestroDOMString &findURIFromDoc(const KestroDocument *) const override { return m_empty; }
  const KestroDOMString &getUnparsedEntityURI(const KestroDOMString &,
                                              const KestroDocument &) const override {
    return m_empty;
  }
  KestroDocument *getSourceDocument(const KestroDOMString &) const override { return nullptr; }
  void setSourceDocument(const KestroDOMString &, KestroDocument *) override {}
  // The pattern and the decimal format name are ignored: a pattern such as "0.00" has no effect on
  // the result.
  void formatNumber(double number, const KestroDOMString &, const KestroDOMString &,
                    KestroDOMString &result, const KestroNode *, const Locator *) override {
    NumberToDOMString(number, result);
  }
  void formatNumber(double number, const KestroDOMString &, KestroDOMString &result,
                    const KestroNode *, const Locator *) override {
    NumberToDOMString(number, result);
  }

private:
  // Gives getContextNodeList something to return a reference to.
  class EmptyList : public NodeRefListBase {
  public:
    KestroNode *item(size_type) const override { return nullptr; }
    size_type getLength() const override { return 0; }
    size_type indexOf(const KestroNode *) const override { return npos; }
  };

  bool m_stripWhitespace = false;
  int m_stringsOut = 0;
  int m_stringsBorrowed = 0;
  int m_listsOut = 0;
  // Mutable because isNodeAfter is const and still has to count.
  mutable int m_nodeAfterCalls = 0;
  int m_stripQueries = 0;
  // Each pooled string is in exactly one of these two vectors, and m_stringsOut equals the size of
  // m_lentStrings.
  std::vector<std::unique_ptr<KestroDOMString>> m_spareStrings;
  std::vector<std::unique_ptr<KestroDOMString>> m_lentStrings;
  std::vector<MutableNodeRefList *> m_spareLists;
  EmptyList m_emptyList;
  // Returned by reference for the URI questions, so it has to live as long as the context.
  KestroDOMString m_empty;
};

/// Records the characters calls a value makes: their count and the text.
class RecordingListener : public FormatterListener {
public:
  RecordingListener() : FormatterListener(OUTPUT_METHOD_NONE) {}

  void characters(const KestroDOMChar *const chars, const size_type length) override {
    ++calls;
    text.append(chars, length);
  }
  // Raw text joins the same buffer in call order; only the counters tell the two apart.
  // characters("ab") and then charactersRaw("c") leave "abc", with calls 1 and rawCalls 1.
  void charactersRaw(const KestroDOMChar *const chars, const size_type length) override {
    ++rawCalls;
    text.append(chars, length);
  }
  void endDocument() override {}
  void endElement(const KestroDOMChar *const) override {}
  void ignorableWhitespace(const KestroDOMChar *const, const size_type) override {}
  void processingInstruction(const KestroDOMChar *const, const KestroDOMChar *const) override {}
  void resetDocument() override {}
  void setDocumentLocator(const tovra::Locator *const) override {}
  void startDocument() override {}
  void startElement(const KestroDOMChar *const, AttributeListType &) override {}
  void comment(const KestroDOMChar *const) override {}
  // Text that arrives as CDATA or as ignorable whitespace is dropped and shows up neither in
  // `text` nor in a counter.
  void cdata(const KestroDOMChar *const, const size_type) override {}
  void entityReference(const KestroDOMChar *const) override {}

  // resetDocument does not clear these, so take a new listener, or reset the fields by hand, for
  // each value measured.
  int calls = 0;
  int rawCalls = 0;
  std::u16string text;
};

} // namespace kestro::testing
