/*
 * Declares the processing instruction node, which holds its target as a plain pointer and its data
 * in an editable buffer. Only the data has a public setter, and construction is left to friends
 * and derived classes.
 */
#pragma once

#include "tovra/dom/DOMNode.hpp"
#include "tovra/dom/impl/DOMTextBuffer.hpp"

namespace tovra {

/// A processing instruction: a target name and free data.
class DOMProcessingInstruction : public DOMNode {
public:
  const XMLCh *getTarget() const { return fTarget; }
  const XMLCh *getData() const { return fData.get(); }
  void setData(const XMLCh *data);

protected:
  explicit DOMProcessingInstruction(DOMDocument *owner)
      : DOMNode(owner, PROCESSING_INSTRUCTION_NODE) {}
  ~DOMProcessingInstruction() = default;

  const XMLCh *fTarget = nullptr;
  impl::DOMTextBuffer fData;

  friend class DOMNode;
  friend class DOMDocument;
};

} // namespace tovra
