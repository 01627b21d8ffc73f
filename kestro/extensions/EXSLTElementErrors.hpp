// Errors of the extension elements whose texts the message catalogue does not hold.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"

namespace tovra {
class Locator;
}

namespace kestro {

class ElemTemplateElement;
class StylesheetConstructionContext;
class StylesheetExecutionContext;

/// Reports an error of exsl:document, func:function or func:result with a text of
/// its own, the way the engine reports its catalogued errors: through the problem
/// listener (with the element's location), then as an exception that ends the
/// compilation or the transform.
class EXSLTElementErrors {
public:
  [[noreturn]] static void compileError(StylesheetConstructionContext &constructionContext,
                                        const tovra::Locator *locator,
                                        const KestroDOMString &text);
  [[noreturn]] static void runError(StylesheetExecutionContext &executionContext,
                                    const ElemTemplateElement &element,
                                    const KestroDOMString &text);
};

} // namespace kestro
