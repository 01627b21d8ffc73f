// xsl:message
#pragma once

#include "kestro/foundation/XSLTProcessorException.hpp"
#include "kestro/stylesheet/ElemTemplateElement.hpp"

namespace kestro {

/// Reports the text its children write as a message; with terminate="yes" the
/// transform then ends with ElemMessageTerminateException.
class ElemMessage : public ElemTemplateElement {
public:
  /// The end of a transform asked for by xsl:message terminate="yes".
  class ElemMessageTerminateException : public XSLTProcessorException {
  public:
    ElemMessageTerminateException(const KestroDOMString &message, MemoryManager &manager,
                                  const Locator *locator);
    const KestroDOMChar *getType() const override;
    static const KestroDOMChar s_type[];
  };

  ElemMessage(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
              const AttributeListType &attributes, const Locator *locator);
  ~ElemMessage() override;

  bool getTerminate() const { return m_terminate; }
  void execute(StylesheetExecutionContext &executionContext) const override;

private:
  bool m_terminate = false;
};

} // namespace kestro
