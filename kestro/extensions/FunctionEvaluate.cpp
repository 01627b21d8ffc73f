/*
 * Compiles a string as an XPath expression and runs it at the context node. The count check in
 * execute leads to evaluateArgument, which picks the prefix resolver, and then to evaluateWith,
 * which compiles and runs. A per-thread counter, held by a guard for the whole of evaluateWith,
 * limits how deeply such calls can nest.
 */
#include "kestro/extensions/FunctionEvaluate.hpp"

#include "kestro/dom/KestroAttr.hpp"
#include "kestro/dom/KestroElement.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/foundation/KestroXPathException.hpp"
#include "kestro/xpath/ElementPrefixResolverProxy.hpp"
#include "kestro/xpath/XPath.hpp"
#include "kestro/xpath/XPathConstructionContextDefault.hpp"
#include "kestro/xpath/XPathExecutionContext.hpp"
#include "kestro/xpath/XPathProcessorImpl.hpp"

namespace kestro {

namespace {

constexpr KestroDOMChar s_tooDeepText[] =
    u"The function 'evaluate()' is nested too deeply: more than 256 levels.";
// The text spells the number out, so a changed limit stops the build here until the text and this
// check are changed too.
static_assert(FunctionEvaluate::s_maxNestingDepth == 256, "the message names the limit");

// Nesting of evaluate() calls on this thread. A transform runs on one thread, so a
// per-thread count sees exactly the calls that share one stack.
thread_local int t_nestingDepth = 0;

// Holds one level of nesting for its lifetime. The destructor also runs while an exception
// unwinds, so a failed inner expression leaves the count right for later calls on the thread.
class NestingGuard {
public:
  NestingGuard(XPathExecutionContext &executionContext, const KestroNode *context,
               const tovra::Locator *locator) {
    // Checked before the increment, because a constructor that throws gets no destructor call to
    // undo it. Counts 0 to 255 pass, so 256 levels can be open and the next one fails.
    if (t_nestingDepth >= FunctionEvaluate::s_maxNestingDepth) {
      const KestroDOMString message(s_tooDeepText, executionContext.getMemoryManager());
      executionContext.problem(ProblemListenerBase::eXPATH, ProblemListenerBase::eERROR, message,
                               locator, context);
      // Thrown even if the listener lets the reported error pass, so evaluation cannot go on
      // beyond the limit.
      throw KestroXPathException(message, executionContext.getMemoryManager(), locator);
    }
    ++t_nestingDepth;
  }
  ~NestingGuard() { --t_nestingDepth; }
  // A copy would lower the count a second time for a single increment.
  NestingGuard(const NestingGuard &) = delete;
  NestingGuard &operator=(const NestingGuard &) = delete;
};

// The element whose namespace declarations stand in for a missing resolver.
const KestroElement *namespaceContextOf(const KestroNode *node) {
  if (node == nullptr) {
    return nullptr;
  }
  const KestroNode *candidate = node;
  // In the DOM an attribute has no parent node; its element is reached as the owner.
  if (node->getNodeType() == KestroNode::ATTRIBUTE_NODE) {
    candidate = static_cast<const KestroAttr *>(node)->getOwnerElement();
  } else if (node->getNodeType() != KestroNode::ELEMENT_NODE) {
    candidate = node->getParentNode();
  }
  // Covers a detached node, which yields no candidate, and a child of the document, such as a
  // top-level comment, whose parent is not an element.
  if (candidate == nullptr || candidate->getNodeType() != KestroNode::ELEMENT_NODE) {
    return nullptr;
  }
  return static_cast<const KestroElement *>(candidate);
}

} // namespace

XObjectPtr FunctionEvaluate::execute(XPathExecutionContext &executionContext, KestroNode *context,
                                     const XObjectArgVectorType &args,
                                     const Locator *locator) const {
  if (args.size() != 1) {
    generalError(executionContext, context, locator);
  }
  return evaluateArgument(executionContext, context, args[0], locator);
}

XObjectPtr FunctionEvaluate::evaluateArgument(XPathExecutionContext &executionContext,
                                              KestroNode *context, const XObjectPtr &argument,
                                              const Locator *locator) const {
  const KestroDOMString &expression = argument->str(executionContext);
  // The caller's resolver wins, so the context node's declarations are looked at only when there
  // is none.
  if (const PrefixResolver *resolver = executionContext.getPrefixResolver()) {
    return evaluateWith(executionContext, context, expression, *resolver, locator);
  }
  const KestroElement *const element = namespaceContextOf(context);
  // Only a warning: if the listener lets it pass, evaluation goes on with a resolver built over a
  // null element.
  if (element == nullptr) {
    XPathExecutionContext::GetCachedString message(executionContext);
    KestroMessageLoader::getMessage(message.get(), KestroMessages::NoPrefixResolverInEvaluate);
    executionContext.problem(ProblemListenerBase::eXPATH, ProblemListenerBase::eWARNING,
                             message.get(), locator, context);
  }
  const ElementPrefixResolverProxy resolver(element, nullptr, executionContext.getMemoryManager());
  return evaluateWith(executionContext, context, expression, resolver, locator);
}

XObjectPtr FunctionEvaluate::evaluateWith(XPathExecutionContext &executionContext,
                                          KestroNode *context, const KestroDOMString &expression,
                                          const PrefixResolver &resolver,
                                          const Locator *locator) const {
  // Comes first so that nothing is compiled past the limit, and stays until execute has returned,
  // so evaluate() calls made by the expression itself are counted as deeper levels.
  NestingGuard nesting(executionContext, context, locator);
  MemoryManager &manager = executionContext.getMemoryManager();
  XPathProcessorImpl processor(manager);
  XPathConstructionContextDefault constructionContext(manager);
  XPath xpath(manager, locator);
  // The text may be a string of the argument value: copied, as compiling pools
  // pieces of it and the argument may go before the expression does.
  const KestroDOMString text(expression, manager);
  processor.initXPath(xpath, constructionContext, text, resolver, locator, true, true);
  // The expression is not a stylesheet's, so its literals' values are copies and
  // the value may outlive the expression destroyed here.
  return xpath.execute(context, resolver, executionContext);
}

Function *FunctionEvaluate::clone(MemoryManager &manager) const { return cloneAs(*this, manager); }

const KestroDOMString &FunctionEvaluate::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(result, KestroMessages::FunctionAcceptsOneArgument_1Param,
                                         u"evaluate");
}

} // namespace kestro
