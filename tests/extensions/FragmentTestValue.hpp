// A result tree fragment value made by hand, for the functions that take fragments.
#pragma once

#include "kestro/dom/FormatterToSourceTree.hpp"
#include "kestro/dom/KestroSourceTreeDocument.hpp"
#include "kestro/dom/KestroSourceTreeDocumentFragment.hpp"
#include "kestro/xpath/XObject.hpp"
#include "kestro/xpath/XObjectTypeCallback.hpp"
#include "tests/support/EvalTestContext.hpp"

#include <string>
#include <utility>
#include <vector>

namespace kestro::testing {

/// A value of type result tree fragment over a fragment of elements, each holding
/// one text, as a variable bound to `xsl:variable` content would be. It is made by
/// the test and belongs to no factory.
class FragmentTestValue : public XObject {
public:
  // Each pair is an element's name and its text, and the elements are built side by side at the
  // top of the fragment. For example, {x,1}, {y,2}, {x,3} gives three sibling elements and the
  // string value "123". An empty list gives an empty fragment and an empty string.
  explicit FragmentTestValue(const std::vector<std::pair<std::u16string, std::u16string>> &children)
      : XObject(eTypeResultTreeFrag, KestroMemMgrs::getDefault()),
        m_document(KestroSourceTreeDocument::create(KestroMemMgrs::getDefault(), false)),
        m_fragment(KestroMemMgrs::getDefault(), *m_document), m_type(u"RTF") {
    FormatterToSourceTree builder(m_document, &m_fragment, KestroMemMgrs::getDefault());
    NoAttributes none;
    for (const auto &child : children) {
      builder.startElement(child.first.c_str(), none);
      builder.characters(child.second.c_str(), child.second.length());
      builder.endElement(child.first.c_str());
      // The string value is gathered here once, so the string methods below never have to walk the
      // tree.
      m_text.append(child.second.c_str());
    }
  }
  ~FragmentTestValue() override { KestroSourceTreeDocument::destroy(m_document); }

  const KestroDOMString &getTypeString() const override { return m_type; }
  // True even when no children were given: XSLT treats a fragment like a node-set holding one root
  // node, and such a set is never empty.
  bool boolean(XPathExecutionContext &) const override { return true; }
  // Appends to the buffer and leaves what it already holds in place, so a caller who wants only
  // this value must pass an empty one.
  void str(KestroDOMString &buffer) const override { buffer.append(m_text); }
  void str(XPathExecutionContext &, KestroDOMString &buffer) const override {
    buffer.append(m_text);
  }
  void str(FormatterListener &listener, MemberFunctionPtr function) const override {
    (listener.*function)(m_text.c_str(), m_text.length());
  }
  void str(XPathExecutionContext &, FormatterListener &listener,
           MemberFunctionPtr function) const override {
    (listener.*function)(m_text.c_str(), m_text.length());
  }
  const KestroDOMString &str() const override { return m_text; }
  const KestroDOMString &str(XPathExecutionContext &) const override { return m_text; }
  double stringLength(XPathExecutionContext &) const override {
    return static_cast<double>(m_text.length());
  }
  const KestroDocumentFragment &rtree() const override { return m_fragment; }
  void ProcessXObjectTypeCallback(XObjectTypeCallback &callback) const override {
    callback.visitResultTreeFragment(*this, m_fragment);
  }
  void ProcessXObjectTypeCallback(XObjectTypeCallback &callback) override {
    callback.visitResultTreeFragment(*this, m_fragment);
  }

private:
  // Owned by this value, from the constructor to the destructor. It must stay declared before
  // m_fragment: members are initialized in declaration order, and the fragment's constructor
  // dereferences this pointer.
  KestroSourceTreeDocument *m_document;
  KestroSourceTreeDocumentFragment m_fragment;
  KestroDOMString m_type;
  KestroDOMString m_text;
};

} // namespace kestro::testing
