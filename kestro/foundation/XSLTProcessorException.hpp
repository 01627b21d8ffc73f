// Errors raised while reading a stylesheet or running a transform.
#pragma once

#include "kestro/foundation/XSLException.hpp"

namespace kestro {

/// What the processor throws for every problem of classification error, after the
/// problem listener has seen it; also the base of the engine's own special cases.
class XSLTProcessorException : public XSLException {
public:
  XSLTProcessorException(const KestroDOMString &message, MemoryManager &manager,
                         const Locator *locator);
  XSLTProcessorException(const KestroDOMString &message, MemoryManager &manager);
  XSLTProcessorException(const XSLTProcessorException &other);
  ~XSLTProcessorException() override;

  /// m_type.
  const KestroDOMChar *getType() const override;

  /// "XSLTProcessorException".
  static const KestroDOMChar m_type[];
};

} // namespace kestro
