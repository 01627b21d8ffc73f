/*
 * Finds a template for each node of a list and runs it, or applies the built-in rule when none
 * matches. execute evaluates the parameters, builds the list from the select expression or from
 * the children, and hands it to transformNodes, which sets the mode, the context list and the
 * current node around the work. For elements and roots applyBuiltInRule calls transformNodes again
 * on the children, so the descent through the source tree is a recursion between the two. State is
 * changed through scope objects, which undo it on leaving.
 */
#include "kestro/stylesheet/ElemApplyTemplates.hpp"

#include "kestro/dom/KestroAttr.hpp"
#include "kestro/dom/KestroNode.hpp"
#include "kestro/dom/KestroText.hpp"
#include "kestro/engine/SelectionEvent.hpp"
#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/stylesheet/Constants.hpp"
#include "kestro/stylesheet/ElemTemplate.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"
#include "kestro/stylesheet/StylesheetRoot.hpp"
#include "kestro/stylesheet/StylesheetText.hpp"
#include "kestro/xpath/MutableNodeRefList.hpp"
#include "kestro/xpath/XObject.hpp"

namespace kestro {

ElemApplyTemplates::ElemApplyTemplates(StylesheetConstructionContext &constructionContext,
                                       Stylesheet &stylesheet,
                                       const AttributeListType &attributes,
                                       const Locator *locator)
    : ElemForEach(constructionContext, stylesheet,
                  StylesheetConstructionContext::ELEMNAME_APPLY_TEMPLATES, locator,
                  Constants::ELEMNAME_APPLY_TEMPLATES_WITH_PREFIX_STRING) {
  for (tovra::XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    const KestroDOMChar *const name = attributes.getName(i);
    const KestroDOMChar *const value = attributes.getValue(i);
    if (StylesheetText::equals(name, Constants::ATTRNAME_SELECT)) {
      m_select = constructionContext.createXPath(
          getLocator(), KestroDOMString(value, constructionContext.getMemoryManager()), *this);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_MODE)) {
      // execute passes the address of m_mode even when this attribute is absent, so the lookup
      // then gets a default-constructed name and not a null pointer.
      processQNameAttribute(constructionContext, name, value, m_mode);
    } else {
      checkUnknownAttribute(constructionContext, name, false);
    }
  }
}

ElemApplyTemplates::~ElemApplyTemplates() = default;

bool ElemApplyTemplates::childTypeAllowed(int token) const {
  return token == StylesheetConstructionContext::ELEMNAME_WITH_PARAM ||
         token == StylesheetConstructionContext::ELEMNAME_SORT;
}

void ElemApplyTemplates::execute(StylesheetExecutionContext &executionContext) const {
  if (executionContext.hasTraceListeners()) {
    executionContext.fireTraceEvent(*this);
  }
  ElemWithParam::ParamVectorType params;
  // Parameters are evaluated once for the whole list, before the mode, context list or current
  // node change, so their expressions see the caller's node.
  if (getFirstChildElem() != nullptr) {
    ElemWithParam::evaluateParams(executionContext, *this, params);
  }
  KestroNode *const current = executionContext.getCurrentNode();
  if (m_select == nullptr) {
    KestroNode *const first = current->getFirstChild();
    if (first == nullptr) {
      return;
    }
    // Most elements of a table hold one text. Under the built-in rule it is copied as
    // applying templates to the list of it would copy it, without building the list.
    if (first->getNextSibling() == nullptr && first->getNodeType() == KestroNode::TEXT_NODE &&
        !executionContext.hasTraceListeners()) {
      // The shortcut holds when the mode has no table at all or its table leaves text to the
      // built-in rule. Otherwise some template might match the text, and the full path below has
      // to decide.
      const StylesheetRoot::ModeTable *const table =
          executionContext.getStylesheetRoot()->findModeTable(&m_mode);
      if (table == nullptr || table->shortcuts.builtInText) {
        // collectChildren does the whitespace test on the normal path; it is bypassed here, so the
        // test is repeated. Stripped text still returns, since its list would have been empty.
        if (!executionContext.hasPreserveOrStripSpaceConditions() ||
            !executionContext.shouldStripSourceNode(static_cast<const KestroText &>(*first))) {
          executionContext.copyTextNode(*first);
        }
        return;
      }
    }
    XPathExecutionContext::GetCachedNodeList children(executionContext);
    collectChildren(executionContext, *current, children.get());
    // Without sort keys the children go on as collected, and no SortedList is set up.
    if (m_sorts.empty()) {
      transformNodes(executionContext, this, children.get(), &m_mode, params, nullptr);
      return;
    }
    SortedList sorted(executionContext);
    transformNodes(executionContext, this, sortedNodes(executionContext, children.get(), sorted),
                   &m_mode, params, nullptr);
    return;
  }
  // The result stays in a local until execute ends, because transformNodes walks the node set
  // behind it while templates run.
  const XObjectPtr selected = executionContext.selectNodes(*m_select, *this, current);
  if (executionContext.hasTraceListeners()) {
    executionContext.fireSelectEvent(SelectionEvent(
        executionContext, current, *this,
        KestroDOMString(u"select", executionContext.getMemoryManager()), *m_select, selected));
  }
  SortedList sorted(executionContext);
  transformNodes(executionContext, this, sortedNodes(executionContext, selected->nodeset(), sorted),
                 &m_mode, params, nullptr);
}

void ElemApplyTemplates::collectChildren(StylesheetExecutionContext &executionContext,
                                         KestroNode &node, MutableNodeRefList &children) {
  // Asked once for each list, so a stylesheet without space rules pays nothing per child. The type
  // test must come before the cast to KestroText; CDATA sections do not pass it and are therefore
  // kept.
  const bool strips = executionContext.hasPreserveOrStripSpaceConditions();
  for (KestroNode *child = node.getFirstChild(); child != nullptr;
       child = child->getNextSibling()) {
    if (strips && child->getNodeType() == KestroNode::TEXT_NODE &&
        executionContext.shouldStripSourceNode(static_cast<const KestroText &>(*child))) {
      continue;
    }
    children.addNode(child);
  }
  // Walking the siblings from first to last already gives document order, which this call records
  // on the list.
  children.setDocumentOrder();
}

void ElemApplyTemplates::transformNodes(StylesheetExecutionContext &executionContext,
                                        const ElemTemplateElement *caller,
                                        const NodeRefListBase &nodes, const KestroQName *mode,
                                        const ElemWithParam::ParamVectorType &params,
                                        const Stylesheet *importsOf) {
  // The length is read once, so the list must not change while its templates run.
  const NodeRefListBase::size_type length = nodes.getLength();
  if (length == 0) {
    return;
  }
  // Mode and context list hold for the whole run, while the current node is set anew for each
  // item. The destructors restore them in reverse order on every way out, exceptions included.
  const StylesheetExecutionContext::ModeScope modeScope(executionContext, mode);
  const StylesheetExecutionContext::ContextNodeListScope list(executionContext, nodes);
  // The mode table's shortcuts take no account of importsOf, so a restricted run looks up each
  // node separately through transformNode.
  if (importsOf != nullptr) {
    for (NodeRefListBase::size_type i = 0; i < length; ++i) {
      KestroNode *const node = nodes.item(i);
      const StylesheetExecutionContext::CurrentNodeScope current(executionContext, node);
      transformNode(executionContext, caller, *node, mode, params, importsOf);
    }
    return;
  }
  // The mode's rules are looked up once for the list. Text with no rule of its own and
  // elements under one rule for all, the bulk of most lists, need no matching at all.
  const StylesheetRoot &root = *executionContext.getStylesheetRoot();
  const StylesheetRoot::ModeTable *const table = root.findModeTable(mode);
  // Text copied by the built-in rule runs nothing that could ask for the current node,
  // so it is not made current; trace listeners may ask, and see it made current.
  const bool copiesTextAside =
      table != nullptr && table->shortcuts.builtInText && !executionContext.hasTraceListeners();
  for (NodeRefListBase::size_type i = 0; i < length; ++i) {
    KestroNode *const node = nodes.item(i);
    // A null table means this mode has no rules to try, so the node goes straight to the built-in
    // rule.
    if (table == nullptr) {
      const StylesheetExecutionContext::CurrentNodeScope current(executionContext, node);
      applyBuiltInRule(executionContext, caller, *node, mode);
      continue;
    }
    const KestroNode::NodeType type = node->getNodeType();
    if (type == KestroNode::TEXT_NODE && copiesTextAside) {
      executionContext.copyTextNode(*node);
      continue;
    }
    const StylesheetExecutionContext::CurrentNodeScope current(executionContext, node);
    // Reached only with trace listeners present, as copiesTextAside has otherwise taken the node
    // already. The text is copied the same way, but the node is now current.
    if (type == KestroNode::TEXT_NODE && table->shortcuts.builtInText) {
      executionContext.copyTextNode(*node);
      continue;
    }
    // Take a list of a text, an element and a comment, with builtInText and everyElement both set:
    // the text is copied, the element runs the everyElement template unmatched, and only the
    // comment goes through findTemplateIn.
    const ElemTemplate *tmpl = type == KestroNode::ELEMENT_NODE ? table->shortcuts.everyElement
                                                                : nullptr;
    if (tmpl == nullptr) {
      tmpl = root.findTemplateIn(*table, executionContext, *node, type);
    }
    if (tmpl == nullptr) {
      applyBuiltInRule(executionContext, caller, *node, mode);
    } else {
      runTemplate(executionContext, *tmpl, params, true);
    }
  }
}

void ElemApplyTemplates::transformNode(StylesheetExecutionContext &executionContext,
                                       const ElemTemplateElement *caller, KestroNode &node,
                                       const KestroQName *mode,
                                       const ElemWithParam::ParamVectorType &params,
                                       const Stylesheet *importsOf) {
  const StylesheetRoot &root = *executionContext.getStylesheetRoot();
  const ElemTemplate *tmpl = root.findTemplate(executionContext, node, mode, importsOf);
  if (tmpl == nullptr) {
    // Neither params nor importsOf is handed on, so below a built-in rule reached from
    // xsl:apply-imports the children are matched without the import restriction.
    applyBuiltInRule(executionContext, caller, node, mode);
    return;
  }
  runTemplate(executionContext, *tmpl, params, true);
}

void ElemApplyTemplates::runTemplate(StylesheetExecutionContext &executionContext,
                                     const ElemTemplate &tmpl,
                                     const ElemWithParam::ParamVectorType &params, bool asRule) {
  if (params.empty() && tmpl.getFirstChildElem() == nullptr) {
    // An empty rule (match="text()" to drop text, say) binds nothing: the frame for
    // its parameters would be pushed and popped around no instruction at all.
    tmpl.runTemplate(executionContext, asRule);
    return;
  }
  // The marker is set before the parameters are pushed, so that they land in the template's own
  // frame and go away with it when the scope ends.
  const StylesheetExecutionContext::ContextMarkerScope marker(executionContext);
  if (!params.empty()) {
    ElemWithParam::pushParams(executionContext, params);
  }
  tmpl.runTemplate(executionContext, asRule);
}

void ElemApplyTemplates::applyBuiltInRule(StylesheetExecutionContext &executionContext,
                                          const ElemTemplateElement *caller, KestroNode &node,
                                          const KestroQName *mode) {
  switch (node.getNodeType()) {
  case KestroNode::ELEMENT_NODE:
  case KestroNode::DOCUMENT_NODE:
  case KestroNode::DOCUMENT_FRAGMENT_NODE: {
    XPathExecutionContext::GetCachedNodeList children(executionContext);
    collectChildren(executionContext, node, children.get());
    // Parameters stop here: the children get an empty list even if the caller passed some.
    const ElemWithParam::ParamVectorType noParams;
    // The built-in rule runs in the mode it was reached in, and no current rule.
    const StylesheetExecutionContext::CurrentTemplateScope noRule(executionContext, nullptr);
    // With no rules at all, an element holding "hi" and a child element holding "yo" writes
    // "hiyo": the first text is copied, then the child comes back through this case and its own
    // text is copied.
    transformNodes(executionContext, caller, children.get(), mode, noParams, nullptr);
    break;
  }
  case KestroNode::TEXT_NODE:
  case KestroNode::CDATA_SECTION_NODE:
    executionContext.copyTextNode(node);
    break;
  case KestroNode::ATTRIBUTE_NODE: {
    // Namespace nodes (which look like their declarations) produce nothing.
    const KestroDOMString &name = node.getNodeName();
    // The colon in the second test matters: an ordinary attribute named "xmlnsfoo" is not a
    // declaration and still has its value copied.
    if (name == u"xmlns" || StylesheetText::startsWith(name.c_str(), u"xmlns:")) {
      break;
    }
    const KestroDOMString &value = static_cast<const KestroAttr &>(node).getValue();
    // An empty value sends no characters event.
    if (!value.empty()) {
      executionContext.characters(value.c_str(), value.length());
    }
    break;
  }
  // Comments and processing instructions, among others, end here and write nothing.
  default:
    break;
  }
}

} // namespace kestro
