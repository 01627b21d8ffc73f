/*
 * Presents a parser DOM comment as a node-model comment whose data is the pooled node value, and
 * which has an empty child list.
 */
#include "kestro/parser/TovraCommentWrapper.hpp"

#include "kestro/parser/TovraNodeListWrapper.hpp"
#include "tovra/dom/DOMComment.hpp"

namespace kestro {

TovraCommentWrapper::TovraCommentWrapper(const tovra::DOMComment *node,
                                         const TovraWrapperNavigator &navigator,
                                         const TovraWrapperStrings &strings) noexcept
    : TovraWrapperNodeBase<KestroComment>(node, navigator, strings) {}

TovraCommentWrapper::~TovraCommentWrapper() = default;

const tovra::DOMComment *TovraCommentWrapper::getTovraNode() const noexcept {
  // The constructor's parameter type guarantees that m_node is a DOMComment, so no run-time check
  // is made.
  return static_cast<const tovra::DOMComment *>(m_node);
}

const KestroNodeList *TovraCommentWrapper::getChildNodes() const {
  // Callers get a list rather than null, so they can iterate without testing the pointer.
  return &TovraNodeListWrapper::getEmptyList();
}

} // namespace kestro
