// A processing instruction of a parser-library DOM seen through the node model.
#pragma once

#include "kestro/dom/KestroProcessingInstruction.hpp"
#include "kestro/parser/TovraWrapperNodeBase.hpp"

namespace tovra {
class DOMProcessingInstruction;
}

namespace kestro {

/// A processing-instruction wrapper. It is always an ordinary instruction: one whose target
/// and data happen to equal the library's raw-text marker does not switch off escaping.
/// Made and owned by its TovraDocumentWrapper.
class TovraProcessingInstructionWrapper : public TovraWrapperNodeBase<KestroProcessingInstruction> {
public:
  TovraProcessingInstructionWrapper(const tovra::DOMProcessingInstruction *node,
                                    const TovraWrapperNavigator &navigator,
                                    const TovraWrapperStrings &strings) noexcept;
  ~TovraProcessingInstructionWrapper() override;

  const KestroNodeList *getChildNodes() const override;
  const KestroDOMString &getTarget() const override { return getNodeName(); }
  const KestroDOMString &getData() const override { return getNodeValue(); }

  const tovra::DOMProcessingInstruction *getTovraNode() const noexcept;
};

} // namespace kestro
