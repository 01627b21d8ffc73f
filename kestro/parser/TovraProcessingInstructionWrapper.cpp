/*
 * Lets a DOM processing instruction be read as a childless node of the node model; node, navigator
 * and strings are handed on to the shared base.
 */
#include "kestro/parser/TovraProcessingInstructionWrapper.hpp"

#include "kestro/parser/TovraNodeListWrapper.hpp"
#include "tovra/dom/DOMProcessingInstruction.hpp"

namespace kestro {

TovraProcessingInstructionWrapper::TovraProcessingInstructionWrapper(
    const tovra::DOMProcessingInstruction *node, const TovraWrapperNavigator &navigator,
    const TovraWrapperStrings &strings) noexcept
    : TovraWrapperNodeBase<KestroProcessingInstruction>(node, navigator, strings) {}

TovraProcessingInstructionWrapper::~TovraProcessingInstructionWrapper() = default;

const tovra::DOMProcessingInstruction *
TovraProcessingInstructionWrapper::getTovraNode() const noexcept {
  // The constructor takes only a DOMProcessingInstruction, which is what makes this unchecked cast
  // valid.
  return static_cast<const tovra::DOMProcessingInstruction *>(m_node);
}

const KestroNodeList *TovraProcessingInstructionWrapper::getChildNodes() const {
  // Callers get an empty list rather than null.
  return &TovraNodeListWrapper::getEmptyList();
}

} // namespace kestro
