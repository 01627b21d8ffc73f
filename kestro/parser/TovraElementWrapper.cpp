/*
 * Answers child-list queries for an element by one of two routes, chosen on each call by the owner
 * document's mapping mode. In mapping mode the DOM is asked and its answer goes through mapNode,
 * which may make the wrapper on the spot; in build mode the wrappers' own sibling links are
 * followed.
 */
#include "kestro/parser/TovraElementWrapper.hpp"

#include "kestro/parser/TovraDocumentWrapper.hpp"
#include "tovra/dom/DOMElement.hpp"
#include "tovra/dom/DOMNodeList.hpp"

namespace kestro {

TovraElementWrapper::TovraElementWrapper(const tovra::DOMElement *element,
                                         const TovraWrapperNavigator &navigator,
                                         const TovraWrapperStrings &strings) noexcept
    : TovraWrapperNodeBase<KestroElement>(element, navigator, strings),
      m_attributes(element, navigator.getOwnerDocument()) {}

TovraElementWrapper::~TovraElementWrapper() = default;

const tovra::DOMElement *TovraElementWrapper::getTovraNode() const noexcept {
  return static_cast<const tovra::DOMElement *>(m_node);
}

KestroNode *TovraElementWrapper::item(size_type index) const {
  if (m_navigator.getOwnerDocument()->getMappingMode()) {
    return m_navigator.getOwnerDocument()->mapNode(m_node->getChildNodes()->item(index));
  }
  // Takes one sibling step per index, so item(2) takes two, and an index at or past the child
  // count runs off the end and gives null.
  KestroNode *child = getFirstChild();
  for (size_type i = 0; child != nullptr && i < index; ++i) {
    child = child->getNextSibling();
  }
  return child;
}

KestroNodeList::size_type TovraElementWrapper::getLength() const {
  size_type count = 0;
  if (m_navigator.getOwnerDocument()->getMappingMode()) {
    // Counts DOM nodes instead of calling mapNode on them, so asking for the length makes no
    // wrappers.
    for (const tovra::DOMNode *child = m_node->getFirstChild(); child != nullptr;
         child = child->getNextSibling()) {
      ++count;
    }
    return count;
  }
  for (const KestroNode *child = getFirstChild(); child != nullptr;
       child = child->getNextSibling()) {
    ++count;
  }
  return count;
}

} // namespace kestro
