/*
 * Derives the string, number, boolean and tree forms of a node-set from the list that a derived
 * class supplies through nodeset(). Text comes from the first node only. One string and one number
 * are kept, each with a flag telling whether it was made for a whitespace-stripping context. A
 * request of the other kind replaces the kept form or bypasses it, and a class whose nodes change
 * must call clearCachedValues().
 */
#include "kestro/xpath/XNodeSetBase.hpp"

#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/foundation/DoubleSupport.hpp"
#include "kestro/xpath/FormatterStringLengthCounter.hpp"
#include "kestro/xpath/XObjectTypeCallback.hpp"
#include "kestro/xpath/XPathExecutionContext.hpp"

namespace kestro {

// The proxy only stores the reference here; nodeset() cannot be called until the derived part is
// built.
XNodeSetBase::XNodeSetBase(MemoryManager &manager)
    : XObject(eTypeNodeSet, manager), m_proxy(*this), m_cachedStringValue(manager) {}

// The proxy is bound to the new object, not copied, or its children would come from `source`. The
// kept forms are carried over with their flags, so a derived copy must present the same nodes.
XNodeSetBase::XNodeSetBase(const XNodeSetBase &source, MemoryManager &manager)
    : XObject(eTypeNodeSet, manager), m_proxy(*this),
      m_cachedStringValue(source.m_cachedStringValue, manager),
      m_cachedNumberValue(source.m_cachedNumberValue),
      m_haveCachedString(source.m_haveCachedString), m_haveCachedNumber(source.m_haveCachedNumber),
      m_stringStripped(source.m_stringStripped), m_numberStripped(source.m_numberStripped) {}

XNodeSetBase::~XNodeSetBase() = default;

const KestroDOMString &XNodeSetBase::getTypeString() const { return s_nodesetString; }

double XNodeSetBase::num() const {
  // Without a context nothing is stripped, so a number made under stripping is recomputed. Going
  // through str() also fills the string cache.
  if (!m_haveCachedNumber || m_numberStripped) {
    m_cachedNumberValue = DoubleSupport::toDouble(str(), getMemoryManager());
    m_haveCachedNumber = true;
    m_numberStripped = false;
  }
  return m_cachedNumberValue;
}

double XNodeSetBase::num(XPathExecutionContext &executionContext) const {
  const bool strips = executionContext.hasPreserveOrStripSpaceConditions();
  // There is one slot, not one per kind: after num() keeps an unstripped number, a stripping
  // context finds false != true, recomputes and sets the flag to true. The next num() then
  // recomputes again.
  if (!m_haveCachedNumber || m_numberStripped != strips) {
    m_cachedNumberValue = DoubleSupport::toDouble(str(executionContext), getMemoryManager());
    m_haveCachedNumber = true;
    m_numberStripped = strips;
  }
  return m_cachedNumberValue;
}

// Depends on the node count alone: a set holding one node with empty text is still true.
bool XNodeSetBase::boolean(XPathExecutionContext &) const { return getLength() != 0; }

void XNodeSetBase::str(KestroDOMString &theBuffer) const {
  // Appends to the caller's buffer in either case; a miss does not fill the cache.
  if (cacheFits(false)) {
    theBuffer.append(m_cachedStringValue);
  } else {
    string(nodeset(), theBuffer);
  }
}

void XNodeSetBase::str(XPathExecutionContext &executionContext, KestroDOMString &theBuffer) const {
  if (cacheFits(executionContext)) {
    theBuffer.append(m_cachedStringValue);
  } else {
    string(nodeset(), executionContext, theBuffer);
  }
}

void XNodeSetBase::str(FormatterListener &formatterListener, MemberFunctionPtr function) const {
  // On a miss, an empty set or a null first node sends nothing. The length is tested before
  // item(0) because a list may require a valid index.
  if (cacheFits(false)) {
    if (!m_cachedStringValue.empty()) {
      (formatterListener.*function)(m_cachedStringValue.c_str(), m_cachedStringValue.length());
    }
  } else if (const KestroNode *first = getLength() != 0 ? item(0) : nullptr) {
    string(*first, formatterListener, function);
  }
}

void XNodeSetBase::str(XPathExecutionContext &executionContext,
                       FormatterListener &formatterListener, MemberFunctionPtr function) const {
  if (cacheFits(executionContext)) {
    if (!m_cachedStringValue.empty()) {
      (formatterListener.*function)(m_cachedStringValue.c_str(), m_cachedStringValue.length());
    }
  } else if (const KestroNode *first = getLength() != 0 ? item(0) : nullptr) {
    string(*first, executionContext, formatterListener, function);
  }
}

const KestroDOMString &XNodeSetBase::str() const {
  if (!cacheFits(false)) {
    // Needed because the string helper adds to its buffer, and a form of the other kind may still
    // be there. Callers receive a reference to this member, so such a rebuild also changes what
    // they see.
    m_cachedStringValue.clear();
    string(nodeset(), m_cachedStringValue);
    m_haveCachedString = true;
    m_stringStripped = false;
  }
  return m_cachedStringValue;
}

const KestroDOMString &XNodeSetBase::str(XPathExecutionContext &executionContext) const {
  if (!cacheFits(executionContext)) {
    m_cachedStringValue.clear();
    string(nodeset(), executionContext, m_cachedStringValue);
    m_haveCachedString = true;
    m_stringStripped = executionContext.hasPreserveOrStripSpaceConditions();
  }
  return m_cachedStringValue;
}

double XNodeSetBase::stringLength(XPathExecutionContext &executionContext) const {
  if (cacheFits(executionContext)) {
    // Counts code points, as XPath measures characters, so one stored as two units counts once.
    return static_cast<double>(codePointLength(m_cachedStringValue));
  }
  const KestroNode *const first = getLength() != 0 ? item(0) : nullptr;
  if (first == nullptr) {
    return 0.0;
  }
  // Receives the text and keeps only its count; the cache stays unfilled, so a repeated call walks
  // the node again.
  FormatterStringLengthCounter counter;
  string(*first, executionContext, counter, &FormatterListener::characters);
  return static_cast<double>(counter.getCount());
}

// The fragment is a member, so the reference lasts no longer than this value.
const KestroDocumentFragment &XNodeSetBase::rtree() const { return m_proxy; }

void XNodeSetBase::ProcessXObjectTypeCallback(XObjectTypeCallback &callback) const {
  callback.visitNodeSet(*this, nodeset());
}

void XNodeSetBase::ProcessXObjectTypeCallback(XObjectTypeCallback &callback) {
  callback.visitNodeSet(*this, nodeset());
}

KestroNode *XNodeSetBase::item(NodeRefListBase::size_type index) const {
  return nodeset().item(index);
}

NodeRefListBase::size_type XNodeSetBase::getLength() const { return nodeset().getLength(); }

bool XNodeSetBase::cacheFits(bool stripped) const {
  return m_haveCachedString && m_stringStripped == stripped;
}

bool XNodeSetBase::cacheFits(XPathExecutionContext &executionContext) const {
  return cacheFits(executionContext.hasPreserveOrStripSpaceConditions());
}

// The stripped flags can stay as they are: they are read only when the matching have-flag is set.
void XNodeSetBase::clearCachedValues() {
  m_cachedStringValue.clear();
  m_haveCachedString = false;
  m_haveCachedNumber = false;
}

} // namespace kestro
