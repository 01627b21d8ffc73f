// func:function: an extension function written in the stylesheet.
#pragma once

#include "kestro/extensions/FunctionEXSLTUserFunction.hpp"
#include "kestro/stylesheet/ElemTemplate.hpp"
#include "kestro/xpath/KestroQNameByValue.hpp"

#include <vector>

namespace kestro {

class ElemVariable;
class StylesheetRoot;
class XResultTreeFrag;

/// A top-level func:function. Its body is a template body whose leading xsl:param
/// elements take the call's arguments in order; the value is the one func:result
/// produces (the empty string when none runs).
///
/// The element is filed with its module's templates, under a name no stylesheet
/// writes (its own expanded name with its namespace inside the EXSLT functions
/// namespace), so that it is finished with the templates once the whole stylesheet is
/// read, and so that the root's table of named templates answers, by import
/// precedence, which definition of a name is in force. It is never chosen by a
/// pattern and never runs as a template.
///
/// A call runs the body in a new variable context with the caller's context node, and
/// counts as a template call for the engine's recursion guard. The body must not write
/// to the result tree; only func:result gives the function its value.
class ElemEXSLTFunction : public ElemTemplate {
public:
  ElemEXSLTFunction(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
                    const AttributeListType &attributes, const Locator *locator);
  ~ElemEXSLTFunction() override;

  /// The function's expanded name.
  const KestroQName &getFunctionName() const { return m_functionName; }
  const Function &getFunction() const { return m_function; }

  /// The definition in force in `root` for the expanded name (uri, localName), or null.
  static const ElemEXSLTFunction *find(const StylesheetRoot &root, const KestroDOMString &uri,
                                       const KestroDOMString &localName);

  void postConstruction(StylesheetConstructionContext &constructionContext) override;

  /// Runs the body for a call at `context` with `args`.
  XObjectPtr call(StylesheetExecutionContext &executionContext, KestroNode *context,
                  const Function::XObjectArgVectorType &args, const Locator *locator) const;

  /// One running call: where func:result leaves the value. Calls nest (a function
  /// calling itself or another one), innermost last; the chain is per thread.
  class Invocation {
  public:
    explicit Invocation(const ElemEXSLTFunction &function);
    ~Invocation();
    Invocation(const Invocation &) = delete;
    Invocation &operator=(const Invocation &) = delete;

    /// The innermost running call on this thread, or null.
    static Invocation *current();
    const ElemEXSLTFunction &getFunction() const { return m_function; }
    bool hasResult() const { return m_hasResult; }
    void setResult(const XObjectPtr &value) {
      m_result = value;
      m_hasResult = true;
    }
    const XObjectPtr &getResult() const { return m_result; }

  private:
    const ElemEXSLTFunction &m_function;
    Invocation *const m_outer;
    XObjectPtr m_result;
    bool m_hasResult = false;
  };

private:
  class TemplateName;
  ElemEXSLTFunction(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
                    const AttributeListType &attributes, const Locator *locator,
                    const TemplateName &templateName);

  /// The namespace of the template name the function is filed under.
  static void templateNamespace(const KestroDOMString &uri, KestroDOMString &result);

  KestroQNameByValue m_functionName;
  std::vector<const ElemVariable *> m_params;
  FunctionEXSLTUserFunction m_function;
};

} // namespace kestro
