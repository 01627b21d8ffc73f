/*
 * Implements xsl:comment by running its children into a string instead of the result tree, spacing
 * out the hyphens, and emitting the whole as one comment.
 */
#include "kestro/stylesheet/ElemComment.hpp"

#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/stylesheet/Constants.hpp"
#include "kestro/stylesheet/ElemAttribute.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"

namespace kestro {

ElemComment::ElemComment(StylesheetConstructionContext &constructionContext,
                         Stylesheet &stylesheet, const AttributeListType &attributes,
                         const Locator *locator)
    : ElemTemplateElement(constructionContext, stylesheet,
                          StylesheetConstructionContext::ELEMNAME_COMMENT, locator,
                          Constants::ELEMNAME_COMMENT_WITH_PREFIX_STRING) {
  for (tovra::XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    const KestroDOMChar *const name = attributes.getName(i);
    if (!processSpaceAttr(constructionContext, name, attributes.getValue(i))) {
      checkUnknownAttribute(constructionContext, name, false);
    }
  }
}

ElemComment::~ElemComment() = default;

bool ElemComment::childTypeAllowed(int token) const {
  // The child rule is shared with ElemAttribute, so a change there also changes what a comment may
  // contain.
  return ElemAttribute::isTextContentChild(token);
}

void ElemComment::execute(StylesheetExecutionContext &executionContext) const {
  if (executionContext.hasTraceListeners()) {
    executionContext.fireTraceEvent(*this);
  }
  MemoryManager &manager = executionContext.getMemoryManager();
  KestroDOMString text(manager);
  executionContext.childrenToString(*this, text);
  KestroDOMString safe(manager);
  for (KestroDOMString::size_type i = 0; i < text.length(); ++i) {
    safe.push_back(text[i]);
    // The look-ahead reads the source text, not the padded copy: "a--b" becomes "a- -b" and "---"
    // becomes "- - - ". The length test comes first so that the last character is not compared
    // with one past the end.
    if (text[i] == u'-' && (i + 1 == text.length() || text[i + 1] == u'-')) {
      safe.push_back(u' ');
    }
  }
  executionContext.comment(safe.c_str());
}

} // namespace kestro
