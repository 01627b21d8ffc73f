/*
 * Runs the state of one transformation: it sends result events to the engine, XPath context
 * questions to the embedded m_xpathContext, and keeps variables, recursion guards, key tables and
 * loaded documents itself. A run starts with beginTransform, which sets the stack and step limits
 * that checkStackHeadroom then tests for each template and nested instruction. Globals are filed
 * unevaluated and computed by getVariable on first use. Problems go to the engine when there is
 * one, otherwise to m_xpathContext. After a run, reset empties the state so that the context can
 * serve another.
 */
#include "kestro/engine/StylesheetExecutionContextDefault.hpp"

#include "kestro/dom/FormatterToSourceTree.hpp"
#include "kestro/dom/KestroSourceTreeDocument.hpp"
#include "kestro/dom/KestroSourceTreeDocumentFragment.hpp"
#include "kestro/dom/KestroText.hpp"
#include "kestro/engine/KestroDecimalFormatSymbols.hpp"
#include "kestro/engine/KestroDecimalFormatter.hpp"
#include "kestro/engine/ResultTextCollector.hpp"
#include "kestro/engine/ResultTreeFragBuilder.hpp"
#include "kestro/engine/TraceListener.hpp"
#include "kestro/engine/TracerEvent.hpp"
#include "kestro/engine/XResultTreeFrag.hpp"
#include "kestro/engine/XSLTEngineImpl.hpp"
#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/foundation/DoubleSupport.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/foundation/XSLTProcessorException.hpp"
#include "kestro/parser/XMLParserLiaison.hpp"
#include "kestro/stylesheet/ElemTemplate.hpp"
#include "kestro/stylesheet/ElemTextLiteral.hpp"
#include "kestro/stylesheet/ElemVariable.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"
#include "kestro/stylesheet/StylesheetConstructionContextDefault.hpp"
#include "kestro/stylesheet/StylesheetRoot.hpp"
#include "kestro/stylesheet/StylesheetText.hpp"
#include "kestro/xpath/Function.hpp"
#include "kestro/xpath/MutableNodeRefList.hpp"
#include "kestro/xpath/XObject.hpp"
#include "kestro/xpath/XObjectFactory.hpp"
#include "kestro/xpath/XPath.hpp"
#include "kestro/xpath/XPathEnvSupport.hpp"

#include <algorithm>
#include <new>
#include <pthread.h>
#include <string>

namespace kestro {

namespace {

// Restores the output context on every way out.
class OutputContextScope {
public:
  // The engine is handed the listener's address, so the listener must be declared before this
  // scope and outlive it. Both users below declare the builder or collector first for that reason.
  OutputContextScope(XSLTEngineImpl &engine, FormatterListener &listener) : m_engine(engine) {
    m_engine.pushOutputContext(&listener);
  }
  ~OutputContextScope() { m_engine.popOutputContext(); }
  OutputContextScope(const OutputContextScope &) = delete;
  OutputContextScope &operator=(const OutputContextScope &) = delete;

private:
  XSLTEngineImpl &m_engine;
};

// The lowest address the calling thread's stack may grow to, or null when the
// platform does not say.
const char *threadStackLow() {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) {
    return nullptr;
  }
  void *address = nullptr;
  std::size_t size = 0;
  // The result is kept while the attributes are destroyed, so that both the failure and the
  // success path release what pthread_getattr_np set up.
  const int result = pthread_attr_getstack(&attributes, &address, &size);
  pthread_attr_destroy(&attributes);
  if (result != 0 || address == nullptr) {
    return nullptr;
  }
  return static_cast<const char *>(address);
}

} // namespace

// The factory is passed to the base class and also to m_xpathContext, because each keeps its own
// setting. The environment and DOM support go to m_xpathContext alone.
StylesheetExecutionContextDefault::StylesheetExecutionContextDefault(
    MemoryManager &manager, XSLTEngineImpl *engine, XPathEnvSupport *envSupport,
    DOMSupport *domSupport, XObjectFactory *xobjectFactory, KestroNode *contextNode,
    const NodeRefListBase *contextNodeList, const PrefixResolver *prefixResolver)
    : StylesheetExecutionContext(manager, xobjectFactory),
      m_xpathContext(manager, contextNode, contextNodeList, prefixResolver), m_engine(engine),
      m_variables(manager), m_emptyString(manager), m_outputBase(manager),
      m_outputDirectoryLimit(manager) {
  m_xpathContext.setXPathEnvSupport(envSupport);
  m_xpathContext.setDOMSupport(domSupport);
  m_xpathContext.setXObjectFactory(xobjectFactory);
}

// This form binds no engine. Expressions can be evaluated and problems reported through
// m_xpathContext, but the calls that write result events need a context built with an engine.
StylesheetExecutionContextDefault::StylesheetExecutionContextDefault(
    MemoryManager &manager, KestroNode *contextNode, const NodeRefListBase *contextNodeList,
    const PrefixResolver *prefixResolver)
    : StylesheetExecutionContext(manager, nullptr),
      m_xpathContext(manager, contextNode, contextNodeList, prefixResolver), m_variables(manager),
      m_emptyString(manager), m_outputBase(manager), m_outputDirectoryLimit(manager) {}

// Turns the built-in formatter off even when `functor` is null; doFormatNumber then has no
// formatter and takes its plain fallback. The functor is neither copied nor deleted here, so it
// must stay alive while installed. The returned pointer lets the caller put the previous one back.
const FormatNumberFunctor *
StylesheetExecutionContextDefault::installFormatNumberFunctor(const FormatNumberFunctor *functor) {
  const FormatNumberFunctor *previous = m_hostFormatter;
  m_hostFormatter = functor;
  m_useDefaultFormatter = false;
  return previous;
}

// Going back to the built-in formatter is a separate flag, not just a null functor, because null
// with the flag off means that no formatter is to be used.
const FormatNumberFunctor *StylesheetExecutionContextDefault::uninstallFormatNumberFunctor() {
  const FormatNumberFunctor *previous = m_hostFormatter;
  m_hostFormatter = nullptr;
  m_useDefaultFormatter = true;
  return previous;
}

// The variables are released in the body, while the other members, m_xpathContext included, still
// exist.
StylesheetExecutionContextDefault::~StylesheetExecutionContextDefault() { m_variables.reset(); }

StylesheetExecutionContextDefault *
StylesheetExecutionContextDefault::create(MemoryManager &manager, KestroNode *contextNode,
                                          const NodeRefListBase *contextNodeList,
                                          const PrefixResolver *prefixResolver) {
  // Raw storage from the manager and placement new are used so that the object lives in the
  // caller's memory manager. An object made here must therefore be given to destroy and not to
  // delete. If the constructor throws, the storage is handed back before the exception goes on.
  void *storage = manager.allocate(sizeof(StylesheetExecutionContextDefault));
  try {
    return new (storage)
        StylesheetExecutionContextDefault(manager, contextNode, contextNodeList, prefixResolver);
  } catch (...) {
    manager.deallocate(storage);
    throw;
  }
}

void StylesheetExecutionContextDefault::destroy(
    StylesheetExecutionContextDefault *context) noexcept {
  if (context == nullptr) {
    return;
  }
  // The manager is fetched before the destructor runs, since the context cannot be asked for it
  // afterwards. The manager itself has to outlive the context. A null context is accepted and
  // ignored.
  MemoryManager &manager = context->getMemoryManager();
  context->~StylesheetExecutionContextDefault();
  manager.deallocate(context);
}

void StylesheetExecutionContextDefault::setXPathEnvSupport(XPathEnvSupport *envSupport) {
  m_xpathContext.setXPathEnvSupport(envSupport);
}

void StylesheetExecutionContextDefault::setDOMSupport(DOMSupport *domSupport) {
  m_xpathContext.setDOMSupport(domSupport);
}

void StylesheetExecutionContextDefault::setXObjectFactory(XObjectFactory *factory) {
  // Both contexts need the same factory: getXObjectFactory is asked on this object, while
  // m_xpathContext has its own setting. Updating just one would leave values being made by two
  // different factories.
  XPathExecutionContext::setXObjectFactory(factory);
  m_xpathContext.setXObjectFactory(factory);
}

int StylesheetExecutionContextDefault::getIndent() const {
  // An amount set on this context, 0 included, wins over the parser liaison's. A negative m_indent
  // means unset: with -1 here and 2 in the liaison the answer is 2, and without an engine the
  // negative value itself is returned.
  if (m_indent >= 0 || m_engine == nullptr) {
    return m_indent;
  }
  return m_engine->getXMLParserLiaison().getIndent();
}

void StylesheetExecutionContextDefault::setEscapeURLs(eEscapeURLs value) {
  // A value outside the enumeration, such as a cast integer, is stored as the default, so
  // getEscapeURLsSetting has three cases to deal with and no more.
  m_escapeURLs = value == eEscapeURLsNo || value == eEscapeURLsYes ? value : eEscapeURLsDefault;
}

void StylesheetExecutionContextDefault::setOmitMETATag(eOmitMETATag value) {
  m_omitMETATag = value == eOmitMETATagNo || value == eOmitMETATagYes ? value : eOmitMETATagDefault;
}

bool StylesheetExecutionContextDefault::getEscapeURLsSetting(bool stylesheetValue) const {
  // The host's explicit choice wins in both directions: with eEscapeURLsNo the answer is false
  // even when the stylesheet says true. Only the default lets `stylesheetValue` through.
  return m_escapeURLs == eEscapeURLsDefault ? stylesheetValue : m_escapeURLs == eEscapeURLsYes;
}

bool StylesheetExecutionContextDefault::getOmitMETATagSetting(bool stylesheetValue) const {
  return m_omitMETATag == eOmitMETATagDefault ? stylesheetValue : m_omitMETATag == eOmitMETATagYes;
}

void StylesheetExecutionContextDefault::setStylesheetRoot(const StylesheetRoot *root) {
  // The strip-space flag is derived from the root, so the root must be changed through this
  // setter. Assigning m_stylesheetRoot directly would leave the flag describing the previous
  // stylesheet; a null root turns it off.
  m_stylesheetRoot = root;
  setHasPreserveOrStripSpaceConditions(root != nullptr &&
                                       root->hasPreserveOrStripSpaceConditions());
}

bool StylesheetExecutionContextDefault::isEnvironmentPropertyAllowed(
    const KestroDOMString &name) const {
  return std::find(m_allowedEnvironmentProperties.begin(), m_allowedEnvironmentProperties.end(),
                   name) != m_allowedEnvironmentProperties.end();
}

// --- the native stack -------------------------------------------------------------------------

void StylesheetExecutionContextDefault::beginTransform() {
  // The bounds belong to the calling thread, so the transform has to run on the thread that called
  // this. The stack grows downwards, and the limit lies s_stackReserve bytes above its lowest
  // address, which leaves room to build and throw the error. When the bounds are unknown the limit
  // is null and the address check is skipped.
  const char *low = threadStackLow();
  m_stackLimit = low == nullptr ? nullptr : low + s_stackReserve;
  m_templateDepth = 0;
  // Counted down, so that the check costs one decrement and one test; no limit is a
  // count no transform reaches.
  m_stepsLeft = m_maxSteps == 0 ? std::numeric_limits<std::size_t>::max() : m_maxSteps;
  // Tables and counts refer to the nodes of one run; a new source may reuse storage.
  m_keyTables.clear();
  // Counts, further results and strip answers are emptied at the start as well as in reset, so a
  // run that follows another without a reset does not see the earlier one's data.
  m_countersTable.clear();
  m_furtherResults.clear();
  m_stripAnswers.clear();
}

void StylesheetExecutionContextDefault::endTransform() { m_templateDepth = 0; }

void StylesheetExecutionContextDefault::enterTemplate(const ElemTemplateElement &tmpl) {
  // Every rule applied to every node passes here: the checks are kept to a compare
  // each, and the reports are built out of line.
  if (++m_templateDepth > m_maxTemplateDepth) {
    // This call does not return, because tooDeep ends in error, which throws.
    tooDeep(tmpl);
  }
  checkStackHeadroom(tmpl);
}

void StylesheetExecutionContextDefault::tooDeep(const ElemTemplateElement &tmpl) {
  // The failed entry is taken back here because a TemplateDepthScope whose constructor throws
  // never runs its destructor, so leaveTemplate would not be called for it. With a limit of 100,
  // the 101st nested entry raises the depth to 101, this line restores 100, and the message adds
  // one again to report 101.
  --m_templateDepth;
  KestroDOMString what(getMemoryManager());
  what.append(tmpl.getElementName());
  // The cast is unchecked, so enterTemplate must be given nothing but ElemTemplate objects. The
  // description prefers the name and uses the match pattern only for a template without one.
  const auto &asTemplate = static_cast<const ElemTemplate &>(tmpl);
  if (!asTemplate.getNameQName().isEmpty()) {
    what.append(u" name='");
    KestroDOMString name(getMemoryManager());
    asTemplate.getNameQName().format(name);
    what.append(name);
    what.append(u"'");
  } else if (!asTemplate.getMatchPatternText().empty()) {
    what.append(u" match='");
    what.append(asTemplate.getMatchPatternText());
    what.append(u"'");
  }
  what.append(u" at template depth ");
  what.append(std::to_string(m_templateDepth + 1).c_str());
  error(KestroMessages::InfiniteRecursion_1Param, &tmpl, &what);
}

void StylesheetExecutionContextDefault::leaveTemplate() {
  // The depth stops at zero, so a leave that comes after endTransform or reset has cleared the
  // count cannot wrap it round to a huge depth.
  if (m_templateDepth > 0) {
    --m_templateDepth;
  }
}

void StylesheetExecutionContextDefault::checkStackHeadroom(const ElemTemplateElement &element) {
  // Every template body and every instruction's content passes here, so the work
  // limit is counted here too, at the cost of a decrement.
  if (m_stepsLeft-- == 0) {
    tooManySteps(&element, element.getElementName(), nullptr);
  }
  // The address of a local variable stands for the current stack position. It need not be exact,
  // because the reserve below the limit absorbs the difference of a few frames.
  const char marker = 0;
  if (m_stackLimit != nullptr && &marker <= m_stackLimit) {
    stackExhausted(element);
  }
}

// Unlike tooDeep, this leaves m_templateDepth as it is and reports it unchanged, since the stack
// can run out inside a nested instruction or a global, with no template entry to take back.
void StylesheetExecutionContextDefault::stackExhausted(const ElemTemplateElement &element) {
  KestroDOMString what(getMemoryManager());
  what.append(element.getElementName());
  what.append(u" (the native stack is exhausted at template depth ");
  what.append(std::to_string(m_templateDepth).c_str());
  what.append(u")");
  error(KestroMessages::InfiniteRecursion_1Param, &element, &what);
}

void StylesheetExecutionContextDefault::tooManySteps(const ElemTemplateElement *element,
                                                     const KestroDOMString &name,
                                                     const Locator *locator) {
  // The error may be caught and the context used on; it stays past its limit.
  m_stepsLeft = 0;
  KestroDOMString what(name, getMemoryManager());
  what.append(u" (the transform has taken more than ");
  what.append(std::to_string(m_maxSteps).c_str());
  what.append(u" steps, the limit set for it)");
  error(KestroMessages::InfiniteRecursion_1Param, element, &what, nullptr, locator);
}

// Walks what a copy is about to write, only when the host set a limit: each node is
// a step, and a text node is a string the copy makes again (adjacent copies of one
// text merge in the tree they go to, which doubles it on every call otherwise).
void StylesheetExecutionContextDefault::chargeCopy(const XObject &value, const Locator *locator) {
  // Visits a subtree in document order by following child, sibling and parent links instead of
  // recursing, so a very deep tree costs no native stack. Steps come off the same counter that
  // checkStackHeadroom uses, so copying and executing share one limit. For an element holding two
  // text nodes it takes three steps and checks two lengths.
  const auto walk = [this, locator](const KestroNode &top) {
    const KestroNode *position = &top;
    while (position != nullptr) {
      if (m_stepsLeft-- == 0) {
        tooManySteps(nullptr, KestroDOMString(u"xsl:copy-of", getMemoryManager()), locator);
      }
      const KestroNode::NodeType type = position->getNodeType();
      if (type == KestroNode::TEXT_NODE || type == KestroNode::CDATA_SECTION_NODE) {
        checkStringLength(position->getNodeValue().length());
      }
      if (position->getFirstChild() != nullptr) {
        position = position->getFirstChild();
        continue;
      }
      // Climbs until some ancestor has a next sibling, but never above `top`. In top(a(b), c),
      // after b it climbs to a, whose sibling c comes next; after c it climbs to `top` and the
      // walk ends.
      while (position != nullptr && position != &top && position->getNextSibling() == nullptr) {
        position = position->getParentNode();
      }
      // The test against `top` keeps the walk from running on into the siblings of `top`, which
      // are not part of the copy. It also ends the walk at once when `top` has no children.
      position = position == nullptr || position == &top ? nullptr : position->getNextSibling();
    }
  };
  switch (value.getType()) {
  case XObject::eTypeNodeSet:
  case XObject::eTypeNodeSetNodeProxy: {
    // Each listed node is walked with its whole subtree. A node listed together with its ancestor
    // is charged twice: an element with one text child plus that same text in the list makes 2 + 1
    // = 3 steps.
    const NodeRefListBase &nodes = value.nodeset();
    for (NodeRefListBase::size_type i = 0; i < nodes.getLength(); ++i) {
      walk(*nodes.item(i));
    }
    break;
  }
  case XObject::eTypeResultTreeFrag:
    walk(value.rtree());
    break;
  // Values of other types hold no tree to walk, so nothing is charged for them here.
  default:
    break;
  }
}

void StylesheetExecutionContextDefault::pushOnElementRecursionStack(
    const ElemTemplateElement &element) {
  // The set answers whether an element is already running without a search of the stack, and the
  // vector remembers the order for popping. The check comes before either is changed, because
  // after the throw no ElementRecursionScope exists to undo a push.
  if (m_elementsRunning.count(&element) != 0) {
    error(KestroMessages::InfiniteRecursion_1Param, &element, &element.getElementName());
  }
  m_elementsRunning.insert(&element);
  m_elementRecursionStack.push_back(&element);
}

void StylesheetExecutionContextDefault::popElementRecursionStack() {
  if (!m_elementRecursionStack.empty()) {
    // The set entry is erased while the vector still has the pointer; popping first would lose
    // which element to erase.
    m_elementsRunning.erase(m_elementRecursionStack.back());
    m_elementRecursionStack.pop_back();
  }
}

// --- problems ---------------------------------------------------------------------------------

void StylesheetExecutionContextDefault::error(KestroMessages::Codes code,
                                              const ElemTemplateElement *element,
                                              const KestroDOMString *text1,
                                              const KestroDOMString *text2,
                                              const Locator *locator) {
  KestroDOMString message(getMemoryManager());
  KestroMessageLoader::getMessage(message, code, text1 == nullptr ? nullptr : text1->c_str(),
                                  text2 == nullptr ? nullptr : text2->c_str());
  // An explicit locator wins over the element's own, and with neither the problem is reported
  // without a position.
  const Locator *where =
      locator != nullptr ? locator : (element == nullptr ? nullptr : element->getLocator());
  // Listeners are told before the throw, so the problem is reported even if a caller catches the
  // exception.
  problem(ProblemListenerBase::eXSLPROCESSOR, ProblemListenerBase::eERROR, message, where,
          getCurrentNode());
  throw XSLTProcessorException(message, getMemoryManager(), where);
}

void StylesheetExecutionContextDefault::warn(KestroMessages::Codes code,
                                             const ElemTemplateElement *element,
                                             const KestroDOMString *text1,
                                             const KestroDOMString *text2) {
  // Builds its text in the same way as error, but returns, so the caller must go on with a usable
  // result of its own.
  KestroDOMString message(getMemoryManager());
  KestroMessageLoader::getMessage(message, code, text1 == nullptr ? nullptr : text1->c_str(),
                                  text2 == nullptr ? nullptr : text2->c_str());
  problem(ProblemListenerBase::eXSLPROCESSOR, ProblemListenerBase::eWARNING, message,
          element == nullptr ? nullptr : element->getLocator(), getCurrentNode());
}

void StylesheetExecutionContextDefault::message(const KestroDOMString &text,
                                                const ElemTemplateElement &element) {
  problem(ProblemListenerBase::eXSLPROCESSOR, ProblemListenerBase::eMESSAGE, text,
          element.getLocator(), getCurrentNode());
}

void StylesheetExecutionContextDefault::problem(eSource source, eClassification classification,
                                                const KestroDOMString &message,
                                                const KestroNode *sourceNode) {
  // With an engine the report goes there and stops, so that it is not delivered a second time
  // through m_xpathContext.
  if (m_engine != nullptr) {
    m_engine->problem(source, classification, message, sourceNode);
    return;
  }
  m_xpathContext.problem(source, classification, message, sourceNode);
}

void StylesheetExecutionContextDefault::problem(eSource source, eClassification classification,
                                                const KestroDOMString &message,
                                                const Locator *locator,
                                                const KestroNode *sourceNode) {
  if (m_engine != nullptr) {
    m_engine->problem(source, classification, message, locator, sourceNode);
    return;
  }
  m_xpathContext.problem(source, classification, message, locator, sourceNode);
}

// Throws directly, without reporting a problem first as error does.
void StylesheetExecutionContextDefault::noEngine() const {
  KestroDOMString message(u"No processor is bound to the execution context.", getMemoryManager());
  throw XSLTProcessorException(message, getMemoryManager());
}

// --- modes and templates ------------------------------------------------------------------------

const KestroQName *StylesheetExecutionContextDefault::getCurrentMode() const {
  // Null stands for both an empty stack and a null mode pushed on purpose; callers cannot tell the
  // two apart.
  return m_modes.empty() ? nullptr : m_modes.back();
}

const ElemTemplate *StylesheetExecutionContextDefault::getCurrentTemplate() const {
  return m_templates.empty() ? nullptr : m_templates.back();
}

// --- variables
// ------------------------------------------------------------------------------------

void StylesheetExecutionContextDefault::pushTopLevelVariables(const StylesheetRoot &root) {
  // The globals have to be filed before the host's parameters are handled, because the loop below
  // looks each parameter up among them and skips those it does not find. Only the element is
  // recorded here, which lets a global refer to another one declared later.
  for (const ElemVariable *variable : root.getGlobalVariables()) {
    m_variables.addGlobal(variable->getNameQName(), variable);
  }
  if (m_engine == nullptr) {
    return;
  }
  for (const TopLevelArg &arg : m_engine->getTopLevelParams()) {
    VariablesStack::GlobalEntry *entry = m_variables.findGlobal(arg.getName());
    // Host parameters reach only the stylesheet's own top-level parameters.
    if (entry == nullptr || entry->element == nullptr ||
        entry->element->getXSLToken() != StylesheetConstructionContext::ELEMNAME_PARAM) {
      continue;
    }
    // A parameter given as expression text is evaluated now, and its result replaces the
    // ready-made object. The root document is both the context and the current node, so
    // setRootDocument must have been called before this method.
    XObjectPtr value = arg.getXObject();
    if (!arg.getExpression().empty()) {
      const CurrentNodeScope current(*this, m_rootDocument);
      value = m_engine->evalXPathStr(arg.getExpression(), m_rootDocument, root, *this);
    }
    // Once an entry holds a non-null value, getVariable returns it without calling evaluateGlobal,
    // so the default written in the stylesheet is not computed.
    m_variables.addGlobalValue(arg.getName(), value);
  }
}

XObjectPtr StylesheetExecutionContextDefault::evaluateGlobal(VariablesStack::GlobalEntry &entry,
                                                             const KestroQName &name,
                                                             const Locator *locator) {
  // If $a needs $b and $b needs $a, evaluating a marks it, evaluating b marks that, and the second
  // request for a finds its mark still set and ends here instead of recursing for ever.
  if (entry.evaluating) {
    error(KestroMessages::CircularVariableDefinition, entry.element, nullptr, nullptr, locator);
  }
  // The element is copied out because `entry` is not used again once evaluation starts; the entry
  // is looked up by name afterwards instead.
  const ElemVariable *element = entry.element;
  // Globals that need globals recurse on the native stack too.
  checkStackHeadroom(*element);
  // The mark is set only after the headroom check, which can throw before `reset` exists to clear
  // it. Set earlier, it would stay on after such an error, and a later request would be reported
  // as circular.
  entry.evaluating = true;
  struct Reset {
    VariablesStack &stack;
    const KestroQName &name;
    // Clears the mark on the normal and the exceptional way out. The entry is found again by name,
    // so this does not depend on a reference taken before other globals were evaluated.
    ~Reset() {
      VariablesStack::GlobalEntry *found = stack.findGlobal(name);
      if (found != nullptr) {
        found->evaluating = false;
      }
    }
  } reset{m_variables, name};
  // A global sees only other globals, with the root as context.
  const ContextMarkerScope marker(*this);
  // The list is declared before the scope that pushes it, so that it is destroyed after the scope
  // has popped it. In the opposite order the context would briefly refer to a dead list.
  MutableNodeRefList rootList(getMemoryManager());
  rootList.addNode(m_rootDocument);
  const ContextNodeListScope list(*this, rootList);
  const CurrentNodeScope current(*this, m_rootDocument);
  // A global may be first asked for in the middle of a template. Pushing null hides that template,
  // so the value does not depend on where the first use happens.
  const CurrentTemplateScope noRule(*this, nullptr);
  XObjectPtr value = element->getValue(*this, m_rootDocument);
  // The value is stored for later references, so a global is normally evaluated once per run. If
  // evaluation throws, nothing is stored and the next use tries again.
  VariablesStack::GlobalEntry *stored = m_variables.findGlobal(name);
  if (stored != nullptr) {
    stored->value = value;
  }
  return value;
}

XObjectPtr StylesheetExecutionContextDefault::getVariable(const KestroQName &name,
                                                          const Locator *locator) {
  // A local binding shadows a global of the same name, so it is looked up first.
  if (const XObjectPtr *local = m_variables.findLocal(name); local != nullptr) {
    return *local;
  }
  VariablesStack::GlobalEntry *global = m_variables.findGlobal(name);
  if (global != nullptr) {
    // A null value means not yet evaluated, not empty: a global whose result is an empty string
    // holds a non-null object and is not computed again.
    if (!global->value.null()) {
      return global->value;
    }
    if (global->element != nullptr) {
      return evaluateGlobal(*global, name, locator);
    }
  }
  KestroDOMString text(getMemoryManager());
  name.format(text);
  KestroDOMString message(getMemoryManager());
  KestroMessageLoader::getMessage(message, KestroMessages::VariableNotDefined_1Param, text);
  // An undefined variable is a warning here, not an error: the caller receives an unknown object
  // that carries the formatted name, and evaluation goes on.
  problem(ProblemListenerBase::eXSLPROCESSOR, ProblemListenerBase::eWARNING, message, locator,
          getCurrentNode());
  return getXObjectFactory()->createUnknown(text);
}

// --- result events ----------------------------------------------------------------------------

void StylesheetExecutionContextDefault::startElement(const KestroDOMString &name) {
  // The result-event methods from here to copyTextNode forward to the engine without testing it,
  // so they must be called only on a context that has one.
  m_engine->startElement(name);
}

void StylesheetExecutionContextDefault::startElementWithLastingName(
    const KestroDOMString &name) {
  m_engine->startElementWithLastingName(name);
}

void StylesheetExecutionContextDefault::endElement(const KestroDOMString &name) {
  m_engine->endElement(name);
}

void StylesheetExecutionContextDefault::characters(const KestroDOMChar *text,
                                                   KestroDOMString::size_type length) {
  // The length is checked before the engine is called, so text that fails the check is never
  // handed on.
  checkStringLength(length);
  m_engine->characters(text, length);
}

void StylesheetExecutionContextDefault::charactersRaw(const KestroDOMChar *text,
                                                      KestroDOMString::size_type length) {
  checkStringLength(length);
  m_engine->charactersRaw(text, length);
}

void StylesheetExecutionContextDefault::comment(const KestroDOMChar *text) {
  // The comment arrives without a length, so measuring it means scanning to the terminator. That
  // scan is made only when a limit is set; a maximum of 0 means none. processingInstruction does
  // the same with its data.
  if (getMaxStringLength() != 0) {
    checkStringLength(std::char_traits<KestroDOMChar>::length(text));
  }
  m_engine->comment(text);
}

void StylesheetExecutionContextDefault::processingInstruction(const KestroDOMChar *target,
                                                              const KestroDOMChar *data) {
  if (getMaxStringLength() != 0) {
    checkStringLength(std::char_traits<KestroDOMChar>::length(data));
  }
  m_engine->processingInstruction(target, data);
}

void StylesheetExecutionContextDefault::addResultAttribute(const KestroDOMString &name,
                                                           const KestroDOMString &value) {
  checkStringLength(value.length());
  m_engine->addResultAttribute(name, value, false);
}

bool StylesheetExecutionContextDefault::isElementPending() const {
  return m_engine->isElementPending();
}

const KestroDOMString *StylesheetExecutionContextDefault::getResultNamespaceForPrefix(
    const KestroDOMString &prefix) const {
  return m_engine->getResultNamespaceForPrefix(prefix);
}

const KestroDOMString *
StylesheetExecutionContextDefault::getResultPrefixForNamespace(const KestroDOMString &uri) const {
  return m_engine->getResultPrefixForNamespace(uri);
}

bool StylesheetExecutionContextDefault::isPendingResultPrefix(const KestroDOMString &prefix) const {
  return m_engine->isPendingResultPrefix(prefix);
}

void StylesheetExecutionContextDefault::getUniqueNamespaceValue(KestroDOMString &result) {
  m_engine->getUniqueNamespaceValue(result);
}

void StylesheetExecutionContextDefault::copyNamespaceAttributes(const KestroNode &node) {
  m_engine->copyNamespaceAttributes(node);
}

void StylesheetExecutionContextDefault::cloneToResultTree(const KestroNode &node,
                                                          const Locator *locator) {
  m_engine->cloneToResultTree(node, false, false, false, locator);
}

void StylesheetExecutionContextDefault::outputToResultTree(const XObject &value,
                                                           const Locator *locator) {
  // The whole value is charged before anything is written, so a copy that passes a limit fails
  // without leaving part of itself in the result. When neither limit is set, the extra walk over
  // the tree is saved.
  if (m_maxSteps != 0 || getMaxStringLength() != 0) {
    chargeCopy(value, locator);
  }
  m_engine->outputToResultTree(value, false, locator);
}

void StylesheetExecutionContextDefault::copyTextNode(const KestroNode &node) {
  // The built-in rule copies half the nodes of a typical document: plain text goes
  // straight to the result, as the general copy would send it.
  if (node.getNodeType() == KestroNode::TEXT_NODE) {
    const KestroDOMString &data = node.getNodeValue();
    m_engine->characters(data.c_str(), data.length());
    return;
  }
  // Anything but a plain text node, a CDATA section for instance, takes the engine's general copy.
  m_engine->cloneToResultTree(node, true, false, false, nullptr);
}

XObjectPtr
StylesheetExecutionContextDefault::createXResultTreeFrag(const ElemTemplateElement &element,
                                                         KestroNode *contextNode) {
  if (m_engine == nullptr) {
    noEngine();
  }
  ResultTreeFragBuilder builder(getMemoryManager());
  // The engine serves as the prefix resolver for the fragment being built.
  builder.setPrefixResolver(m_engine);
  {
    // The inner block ends before takeResult is called, so the builder is no longer the engine's
    // output when its tree is handed over. On an exception the two scopes restore the previous
    // output and current node in reverse order.
    const OutputContextScope output(*m_engine, builder);
    const CurrentNodeScope current(*this, contextNode);
    m_engine->startDocument();
    element.executeChildren(*this);
    m_engine->endDocument();
  }
  return builder.takeResult();
}

void StylesheetExecutionContextDefault::childrenToString(const ElemTemplateElement &element,
                                                         KestroDOMString &result) {
  // A sole literal text child needs no output context: its text is assigned directly, so this path
  // and the one for no children also work without an engine.
  const ElemTemplateElement *first = element.getFirstChildElem();
  if (first != nullptr && first->getNextSiblingElem() == nullptr &&
      first->getXSLToken() == StylesheetConstructionContext::ELEMNAME_TEXT_LITERAL_RESULT) {
    result = static_cast<const ElemTextLiteral *>(first)->getText();
    return;
  }
  if (first == nullptr) {
    result.clear();
    return;
  }
  if (m_engine == nullptr) {
    noEngine();
  }
  // The collector writes into `result` itself, so whatever the caller left in it must be removed
  // first.
  result.clear();
  ResultTextCollector collector(result);
  // While this scope lasts, whatever the children write goes to the collector and not to the real
  // output. The scope ends with the method, after the length check.
  const OutputContextScope output(*m_engine, collector);
  m_engine->startDocument();
  element.executeChildren(*this);
  m_engine->endDocument();
  // Texts collected one by one may together pass the limit each stays within.
  checkStringLength(result.length());
}

void StylesheetExecutionContextDefault::fireTraceEvent(const ElemTemplateElement &element) {
  if (m_engine != nullptr) {
    // The event is a temporary that ends with this call, so a listener must not keep a reference
    // to it. Without an engine there is nobody to tell, and the call does nothing.
    m_engine->fireTraceEvent(TracerEvent(*this, element));
  }
}

void StylesheetExecutionContextDefault::fireSelectEvent(const SelectionEvent &event) {
  if (m_engine != nullptr) {
    m_engine->fireSelectEvent(event);
  }
}

void StylesheetExecutionContextDefault::fireGenerateEvent(const GenerateEvent &event) {
  if (m_engine != nullptr) {
    m_engine->fireGenerateEvent(event);
  }
}

bool StylesheetExecutionContextDefault::hasTraceListeners() const {
  // Without an engine the answer is false, which matches the fire methods doing nothing in that
  // case.
  return m_engine != nullptr && m_engine->isTracing();
}

XObjectPtr StylesheetExecutionContextDefault::selectNodes(const XPath &path,
                                                          const ElemTemplateElement &element,
                                                          KestroNode *contextNode) {
  // The value is returned as the expression made it, with no copy of its nodes. A string, number
  // or other type ends in error, which throws, so a caller may use nodeset() on the result without
  // testing it again.
  XObjectPtr value = path.execute(contextNode, element, *this);
  const XObject::eObjectType type = value->getType();
  if (type != XObject::eTypeNodeSet && type != XObject::eTypeNodeSetNodeProxy) {
    error(KestroMessages::ExpressionNotNodeSet, &element);
  }
  return value;
}

// --- XPathExecutionContext
// ------------------------------------------------------------------------

bool StylesheetExecutionContextDefault::shouldStripSourceNode(const KestroText &node) {
  if (m_stylesheetRoot == nullptr || !m_stylesheetRoot->hasPreserveOrStripSpaceConditions()) {
    return false;
  }
  // Only white space can be stripped, and most text does not even start with it: the
  // first unit tells so more cheaply than finding the node's document and a kept answer.
  const KestroDOMString &data = node.getData();
  // Text such as "abc" is answered here. An empty text or one like "  x" goes on to the
  // stylesheet, since its first unit settles nothing.
  if (!data.empty() && !StylesheetText::isXMLWhitespace(data.c_str()[0])) {
    return false;
  }
  // Every step over a text node asks again, so the answers for the source document, which
  // lives as long as the transform, are kept. Stripping applies to source documents only:
  // those that document() loaded are answered afresh, and the trees a transform builds
  // itself (result tree fragments seen as node-sets, trees of extension functions) keep
  // all their text.
  if (m_rootDocument == nullptr) {
    return m_stylesheetRoot->shouldStripSourceNode(node);
  }
  const KestroDocument *const owner = node.getOwnerDocument();
  if (owner != m_rootDocument) {
    // findURL tells a document that was loaded from a tree built during the run: only the former
    // is known to the cache. A node without an owner document keeps its text.
    return owner != nullptr && m_loadedDocuments.findURL(owner) != nullptr &&
           m_stylesheetRoot->shouldStripSourceNode(node);
  }
  // Without an index there is no slot to remember the answer in, so the stylesheet is asked each
  // time.
  if (!node.isIndexed()) {
    return m_stylesheetRoot->shouldStripSourceNode(node);
  }
  // Indexes number a document's nodes densely, so a table by index holds the answers at a
  // byte each (a table that grows with the document); past a bound, answers are not kept.
  constexpr std::size_t largestKeptIndex = std::size_t{1} << 26;
  const std::size_t index = node.getIndex();
  // Growing to at least double keeps the number of reallocations small when nodes are visited in
  // order. With 100 slots, index 100 gives max(101, 200) = 200, while index 500 gives max(501,
  // 200) = 501. New slots are filled with 0, which means no answer yet.
  if (index >= m_stripAnswers.size()) {
    if (index > largestKeptIndex) {
      return m_stylesheetRoot->shouldStripSourceNode(node);
    }
    m_stripAnswers.resize(std::max(index + 1, 2 * m_stripAnswers.size()), 0);
  }
  // The slot holds 0 for unknown, 1 for keep and 2 for strip, so a remembered "keep" differs from
  // a question never asked. The reference is taken after any resize, which would have invalidated
  // it.
  std::uint8_t &known = m_stripAnswers[index];
  if (known == 0) {
    known = m_stylesheetRoot->shouldStripSourceNode(node) ? 2 : 1;
  }
  return known == 2;
}

void StylesheetExecutionContextDefault::reset() {
  // Unlike beginTransform, this also drops the stacks, the root, the stylesheet and the loaded
  // documents. Pointers obtained from the context during the run must not be used afterwards.
  m_variables.reset();
  m_furtherResults.clear();
  m_modes.clear();
  m_templates.clear();
  m_elementRecursionStack.clear();
  m_elementsRunning.clear();
  m_templateDepth = 0;
  // With a null limit the address check is off until the next beginTransform measures the stack
  // again.
  m_stackLimit = nullptr;
  m_rootDocument = nullptr;
  m_stripAnswers.clear();
  m_keyTables.clear();
  m_countersTable.clear();
  // The setter is used rather than a plain assignment because it also turns off the strip-space
  // flag.
  setStylesheetRoot(nullptr);
  m_loadedDocuments.clear();
  m_xpathContext.reset();
  if (m_engine != nullptr) {
    // The engine is reset last, when the key tables and the document cache no longer hold pointers
    // into the run's documents.
    m_engine->reset();
  }
}

bool StylesheetExecutionContextDefault::isNodeAfter(const KestroNode &node1,
                                                    const KestroNode &node2) const {
  // Document order and the context node list are kept by m_xpathContext, so this and the following
  // methods just forward. Keeping a second copy here would let the two drift apart.
  return m_xpathContext.isNodeAfter(node1, node2);
}

const NodeRefListBase &StylesheetExecutionContextDefault::getContextNodeList() const {
  return m_xpathContext.getContextNodeList();
}

XPathExecutionContext::size_type
StylesheetExecutionContextDefault::getContextNodeListLength() const {
  return m_xpathContext.getContextNodeListLength();
}

XPathExecutionContext::size_type
StylesheetExecutionContextDefault::getContextNodeListPosition(const KestroNode &node) const {
  return m_xpathContext.getContextNodeListPosition(node);
}

bool StylesheetExecutionContextDefault::elementAvailable(const KestroDOMString &qname,
                                                         const Locator *locator) const {
  // The prefix is resolved with the resolver in force at this moment, so the same name may give
  // different answers in different parts of a stylesheet.
  const KestroQNameByValue name(qname, getMemoryManager(), getPrefixResolver(), locator);
  return elementAvailable(name);
}

bool StylesheetExecutionContextDefault::elementAvailable(const KestroQName &name) const {
  // Names in the XSLT namespace are settled here and never reach the extension lookup. The cases
  // listed are unknown names, top-level declarations and elements that stand only inside a
  // particular parent, so xsl:when gives false while xsl:if falls to the default and gives true.
  if (name.getNamespace() == XSLTEngineImpl::getXSLNameSpaceURL()) {
    const int token =
        StylesheetConstructionContextDefault::getElementNameToken(name.getLocalPart());
    switch (token) {
    case StylesheetConstructionContext::ELEMNAME_UNDEFINED:
    case StylesheetConstructionContext::ELEMNAME_EMPTY:
    case StylesheetConstructionContext::ELEMNAME_STYLESHEET:
    case StylesheetConstructionContext::ELEMNAME_IMPORT:
    case StylesheetConstructionContext::ELEMNAME_INCLUDE:
    case StylesheetConstructionContext::ELEMNAME_STRIP_SPACE:
    case StylesheetConstructionContext::ELEMNAME_PRESERVE_SPACE:
    case StylesheetConstructionContext::ELEMNAME_OUTPUT:
    case StylesheetConstructionContext::ELEMNAME_KEY:
    case StylesheetConstructionContext::ELEMNAME_DECIMAL_FORMAT:
    case StylesheetConstructionContext::ELEMNAME_NAMESPACE_ALIAS:
    case StylesheetConstructionContext::ELEMNAME_ATTRIBUTE_SET:
    case StylesheetConstructionContext::ELEMNAME_TEMPLATE:
    case StylesheetConstructionContext::ELEMNAME_WHEN:
    case StylesheetConstructionContext::ELEMNAME_OTHERWISE:
    case StylesheetConstructionContext::ELEMNAME_WITH_PARAM:
    case StylesheetConstructionContext::ELEMNAME_SORT:
      return false;
    default:
      return true;
    }
  }
  // Support for extension elements is optional, and a null pointer means there is none. Its
  // refusal is not final, as m_xpathContext is asked next.
  const auto *extensions = StylesheetConstructionContextDefault::getExtensionElements();
  if (extensions != nullptr &&
      extensions->isInstructionAvailable(name.getNamespace(), name.getLocalPart())) {
    return true;
  }
  return m_xpathContext.elementAvailable(name);
}

bool StylesheetExecutionContextDefault::functionAvailable(const KestroDOMString &qname,
                                                          const Locator *locator) const {
  const KestroQNameByValue name(qname, getMemoryManager(), getPrefixResolver(), locator);
  return functionAvailable(name);
}

bool StylesheetExecutionContextDefault::functionAvailable(const KestroQName &name) const {
  // The order matches extFunction, where functions defined by the stylesheet are tried before
  // those of m_xpathContext.
  return findStylesheetFunction(name.getNamespace(), name.getLocalPart()) != nullptr ||
         m_xpathContext.functionAvailable(name);
}

const Function *StylesheetExecutionContextDefault::findStylesheetFunction(
    const KestroDOMString &theNamespace, const KestroDOMString &functionName) const {
  const auto *extensions = StylesheetConstructionContextDefault::getExtensionElements();
  // A function name without a namespace is never looked up among the stylesheet's own functions.
  // The root is dereferenced below, so the test for null also covers calls made after reset.
  if (extensions == nullptr || m_stylesheetRoot == nullptr || theNamespace.empty()) {
    return nullptr;
  }
  return extensions->findStylesheetFunction(*m_stylesheetRoot, theNamespace, functionName);
}

XObjectPtr StylesheetExecutionContextDefault::extFunction(const KestroDOMString &theNamespace,
                                                          const KestroDOMString &functionName,
                                                          KestroNode *context,
                                                          const XObjectArgVectorType &args,
                                                          const Locator *locator) {
  // Functions the stylesheet defines come before installed ones of the same name.
  if (const Function *function = findStylesheetFunction(theNamespace, functionName)) {
    // A null result from the lookup means not defined by the stylesheet, and only then is the
    // environment tried.
    return function->execute(*this, context, args, locator);
  }
  // The function must see this context (its variables, stylesheet and output), not
  // the embedded XPath one.
  XPathEnvSupport *envSupport = m_xpathContext.getXPathEnvSupport();
  // Without environment support the call falls back to m_xpathContext, which then passes on the
  // problem of an unknown function in its own way.
  if (envSupport != nullptr) {
    return envSupport->extFunction(*this, theNamespace, functionName, context, args, locator);
  }
  return m_xpathContext.extFunction(theNamespace, functionName, context, args, locator);
}

KestroDocument *StylesheetExecutionContextDefault::parseXML(MemoryManager &manager,
                                                            const KestroDOMString &urlString,
                                                            const KestroDOMString &base,
                                                            ErrorHandler *errorHandler) const {
  // An empty base means that `urlString` is already absolute, so it can be loaded through the
  // engine's liaison. With a base, or without an engine, m_xpathContext does the resolving and
  // parsing. The document is not entered in the cache here; that takes a call to
  // setSourceDocument.
  if (m_engine != nullptr && base.empty()) {
    return SourceDocumentCache::load(m_engine->getXMLParserLiaison(), urlString, errorHandler);
  }
  return m_xpathContext.parseXML(manager, urlString, base, errorHandler);
}

MutableNodeRefList *StylesheetExecutionContextDefault::borrowMutableNodeRefList() {
  // Lists and cached strings come from the pools of m_xpathContext, and the matching return calls
  // go to the same object. What is borrowed here must come back through this context or
  // m_xpathContext, not through another one.
  return m_xpathContext.borrowMutableNodeRefList();
}

bool StylesheetExecutionContextDefault::returnMutableNodeRefList(MutableNodeRefList *list) {
  return m_xpathContext.returnMutableNodeRefList(list);
}

KestroDOMString &StylesheetExecutionContextDefault::getCachedString() {
  return m_xpathContext.getCachedString();
}

bool StylesheetExecutionContextDefault::releaseCachedString(KestroDOMString &text) {
  return m_xpathContext.releaseCachedString(text);
}

MutableNodeRefList *
StylesheetExecutionContextDefault::createMutableNodeRefList(MemoryManager &manager) const {
  return m_xpathContext.createMutableNodeRefList(manager);
}

void StylesheetExecutionContextDefault::getNodeSetByKey(KestroNode *context,
                                                        const KestroQName &qname,
                                                        const KestroDOMString &ref,
                                                        const Locator *locator,
                                                        MutableNodeRefList &nodeList) {
  // Without a context node there is no document to search, so `nodeList` is left exactly as the
  // caller passed it, not emptied.
  if (context == nullptr) {
    return;
  }
  // The tables receive this context rather than m_xpathContext, so expressions evaluated for a key
  // see the transform's own variables and functions.
  m_keyTables.getNodeSetByKey(*context, qname, ref, *this, locator, nodeList);
}

void StylesheetExecutionContextDefault::getNodeSetByKey(KestroNode *context,
                                                        const KestroDOMString &name,
                                                        const KestroDOMString &ref,
                                                        const Locator *locator,
                                                        MutableNodeRefList &nodeList) {
  // Resolves the textual name first and then shares the lookup above, so both forms use the same
  // tables.
  const KestroQNameByValue qname(name, getMemoryManager(), getPrefixResolver(), locator);
  getNodeSetByKey(context, qname, ref, locator, nodeList);
}

const PrefixResolver *StylesheetExecutionContextDefault::getPrefixResolver() const {
  return m_xpathContext.getPrefixResolver();
}

void StylesheetExecutionContextDefault::setPrefixResolver(const PrefixResolver *resolver) {
  m_xpathContext.setPrefixResolver(resolver);
}

const KestroDOMString *
StylesheetExecutionContextDefault::getNamespaceForPrefix(const KestroDOMString &prefix) const {
  return m_xpathContext.getNamespaceForPrefix(prefix);
}

const KestroDOMString &
StylesheetExecutionContextDefault::findURIFromDoc(const KestroDocument *document) const {
  // The cache is asked first, because it knows the URL a document was loaded under in this run.
  // The result may refer to a string inside the cache, so it must not be used after reset or after
  // the document has been replaced.
  const KestroDOMString *loaded = m_loadedDocuments.findURL(document);
  return loaded != nullptr ? *loaded : m_xpathContext.findURIFromDoc(document);
}

const KestroDOMString &
StylesheetExecutionContextDefault::getUnparsedEntityURI(const KestroDOMString &name,
                                                        const KestroDocument &document) const {
  return m_xpathContext.getUnparsedEntityURI(name, document);
}

KestroDocument *
StylesheetExecutionContextDefault::getSourceDocument(const KestroDOMString &uri) const {
  // An empty URI is answered with null at once, so it is not passed on to m_xpathContext either.
  if (uri.empty()) {
    return nullptr;
  }
  KestroDocument *loaded = m_loadedDocuments.find(uri);
  return loaded != nullptr ? loaded : m_xpathContext.getSourceDocument(uri);
}

void StylesheetExecutionContextDefault::setSourceDocument(const KestroDOMString &uri,
                                                          KestroDocument *document) {
  // The cache ignores an empty URI or a null document, so a failed load can be passed on without
  // being remembered. The document stays owned by whoever parsed it.
  m_loadedDocuments.add(uri, document);
}

void StylesheetExecutionContextDefault::formatNumber(double number, const KestroDOMString &pattern,
                                                     const KestroDOMString &decimalFormatName,
                                                     KestroDOMString &result,
                                                     const KestroNode *context,
                                                     const Locator *locator) {
  // Symbols stay null when no stylesheet is set, and doFormatNumber accepts that. The format name
  // is resolved only when there is a stylesheet to look it up in.
  const KestroDecimalFormatSymbols *symbols = nullptr;
  if (m_stylesheetRoot != nullptr) {
    const KestroQNameByValue name(decimalFormatName, getMemoryManager(), getPrefixResolver(),
                                  locator);
    symbols = m_stylesheetRoot->getDecimalFormatSymbols(name);
    // An unknown format name is not fatal: a warning is given and the format with the empty name,
    // the stylesheet's default one, is used. That lookup may return null as well.
    if (symbols == nullptr) {
      KestroDOMString message(getMemoryManager());
      KestroMessageLoader::getMessage(message, KestroMessages::DecimalFormatNotFound_1Param,
                                      u"format-number()");
      problem(ProblemListenerBase::eXSLPROCESSOR, ProblemListenerBase::eWARNING, message, locator,
              context);
      symbols = m_stylesheetRoot->getDecimalFormatSymbols(KestroQNameByValue(getMemoryManager()));
    }
  }
  doFormatNumber(number, pattern, symbols, result, context, locator);
}

void StylesheetExecutionContextDefault::formatNumber(double number, const KestroDOMString &pattern,
                                                     KestroDOMString &result,
                                                     const KestroNode *context,
                                                     const Locator *locator) {
  // With no format name given, the empty name selects the default format directly and a missing
  // one causes no warning.
  const KestroDecimalFormatSymbols *symbols =
      m_stylesheetRoot == nullptr
          ? nullptr
          : m_stylesheetRoot->getDecimalFormatSymbols(KestroQNameByValue(getMemoryManager()));
  doFormatNumber(number, pattern, symbols, result, context, locator);
}

void StylesheetExecutionContextDefault::doFormatNumber(
    double number, const KestroDOMString &pattern, const KestroDecimalFormatSymbols *symbols,
    KestroDOMString &result, const KestroNode *context, const Locator *locator) {
  // The result is emptied first because the fallback below appends to it.
  result.clear();
  const FormatNumberFunctor *functor = m_hostFormatter;
  // The built-in formatter is created at its first use and kept for later calls, so a transform
  // that never formats a number does not pay for it. It takes precedence over m_hostFormatter
  // while the flag is on; both install and uninstall keep the two settings in agreement.
  if (m_useDefaultFormatter) {
    if (m_defaultFormatter == nullptr) {
      m_defaultFormatter = std::make_unique<KestroDecimalFormatter>(getMemoryManager());
    }
    functor = m_defaultFormatter.get();
  }
  // The functor is null only when the host installed a null one. Otherwise it gets the number
  // whatever its value, so it has to deal with NaN and the infinities itself.
  if (functor != nullptr) {
    (*functor)(*this, number, pattern, symbols, result, context, locator);
    return;
  }
  // No formatter: the special values take the symbols' texts, others the XPath form.
  if (DoubleSupport::isNaN(number)) {
    // Without symbols the text is the one XPath uses for the value, so the answer agrees with
    // string().
    result = symbols == nullptr ? KestroDOMString(u"NaN", getMemoryManager()) : symbols->getNaN();
    return;
  }
  if (DoubleSupport::isPositiveInfinity(number) || DoubleSupport::isNegativeInfinity(number)) {
    // The sign is written first and separately, since the infinity text is the same for both
    // signs: without symbols the results are "-Infinity" and "Infinity".
    if (DoubleSupport::isNegativeInfinity(number)) {
      result.push_back(symbols == nullptr ? u'-' : symbols->getMinusSign());
    }
    result.append(symbols == nullptr ? KestroDOMString(u"Infinity", getMemoryManager())
                                     : symbols->getInfinity());
    return;
  }
  KestroDOMString message(getMemoryManager());
  KestroMessageLoader::getMessage(message, KestroMessages::FunctionNotImplemented_1Param,
                                  u"format-number()");
  // The warning comes only for ordinary numbers, whose pattern is ignored here. Special values
  // have returned above without it, as their text does not depend on the pattern in this fallback.
  problem(ProblemListenerBase::eXSLPROCESSOR, ProblemListenerBase::eWARNING, message, locator,
          context);
  NumberToDOMString(number, result);
}

} // namespace kestro
