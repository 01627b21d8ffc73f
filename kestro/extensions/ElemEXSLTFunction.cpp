/*
 * Files a stylesheet function as a named template under a namespace derived from its own, and runs
 * its body when it is called. Construction goes through a TemplateName, which has to live while
 * the ElemTemplate base is built, since the substitute name resolves in the scope it sets up.
 * postConstruction then gathers the parameters, and find() rebuilds the derived name to look a
 * definition up. A call binds arguments by position, sends output to a guard that rejects nodes,
 * and takes its value from an Invocation, the per-thread record that func:result fills.
 */
#include "kestro/extensions/ElemEXSLTFunction.hpp"

#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/engine/XSLTEngineImpl.hpp"
#include "kestro/extensions/EXSLTElementErrors.hpp"
#include "kestro/extensions/KestroExtensionNamespaces.hpp"
#include "kestro/engine/ResultAttributeList.hpp"
#include "kestro/serializer/FormatterListener.hpp"
#include "kestro/stylesheet/Constants.hpp"
#include "kestro/stylesheet/ElemVariable.hpp"
#include "kestro/stylesheet/NamespacesHandler.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"
#include "kestro/stylesheet/StylesheetRoot.hpp"
#include "kestro/stylesheet/StylesheetText.hpp"
#include "kestro/xpath/XObjectFactory.hpp"

#include <string>

namespace kestro {

namespace {

// Head of this thread's chain of running calls, linked through Invocation::m_outer. Null means
// that no function body is running on the thread.
thread_local ElemEXSLTFunction::Invocation *s_currentInvocation = nullptr;

const KestroDOMChar s_elementName[] = u"func:function";
// The prefix of the template name; it is declared only in a scope of its own.
const KestroDOMChar s_templatePrefix[] = u"f";

// Receives the result events of a function body: every node written there is an error.
class ResultTreeGuard : public FormatterListener {
public:
  ResultTreeGuard(StylesheetExecutionContext &executionContext, const ElemEXSLTFunction &function)
      : FormatterListener(OUTPUT_METHOD_NONE), m_context(executionContext),
        m_function(function) {}

  // Empty text makes no node, so length 0 passes; a single character is enough to fail the call.
  void characters(const KestroDOMChar *const, const size_type length) override {
    if (length > 0) {
      refuse();
    }
  }
  void charactersRaw(const KestroDOMChar *const, const size_type length) override {
    if (length > 0) {
      refuse();
    }
  }
  void cdata(const KestroDOMChar *const, const size_type length) override {
    if (length > 0) {
      refuse();
    }
  }
  void startElement(const KestroDOMChar *const, AttributeListType &) override { refuse(); }
  void endElement(const KestroDOMChar *const) override { refuse(); }
  void comment(const KestroDOMChar *const) override { refuse(); }
  void processingInstruction(const KestroDOMChar *const, const KestroDOMChar *const) override {
    refuse();
  }
  void entityReference(const KestroDOMChar *const) override { refuse(); }
  // Ignorable whitespace and the document-level events below add no node that counts as content,
  // so they pass without an error.
  void ignorableWhitespace(const KestroDOMChar *const, const size_type) override {}
  void startDocument() override {}
  void endDocument() override {}
  void resetDocument() override {}
  void setDocumentLocator(const tovra::Locator *const) override {}

private:
  // Raises a run-time error that names the function. The attribute holds only as long as runError
  // does not return.
  [[noreturn]] void refuse() {
    KestroDOMString text(m_context.getMemoryManager());
    KestroDOMString name(m_context.getMemoryManager());
    m_function.getFunctionName().format(name);
    text.append(u"The function '");
    text.append(name);
    text.append(u"' writes to the result tree; a function gives its value only through "
                u"func:result.");
    EXSLTElementErrors::runError(m_context, m_function, text);
  }

  StylesheetExecutionContext &m_context;
  const ElemEXSLTFunction &m_function;
};

// Makes a listener the engine's current output for the lifetime of this object. The destructor
// also runs when an exception leaves the body, so pushes and pops stay paired and the caller's
// output is back in place afterwards.
class OutputScope {
public:
  OutputScope(XSLTEngineImpl &engine, FormatterListener &listener) : m_engine(engine) {
    m_engine.pushOutputContext(&listener);
  }
  ~OutputScope() { m_engine.popOutputContext(); }
  OutputScope(const OutputScope &) = delete;
  OutputScope &operator=(const OutputScope &) = delete;

private:
  XSLTEngineImpl &m_engine;
};

} // namespace

// Reads the function's name and sets up, for the time the template part is built, a
// namespace scope in which the template name resolves.
class ElemEXSLTFunction::TemplateName {
public:
  // The name must be present, be a valid QName, have a prefix, and have that prefix bound to a
  // non-empty namespace. For name="my:twice" with my bound to urn:x, m_uri becomes urn:x, m_local
  // becomes twice, and the base class is given f:twice, where f stands for the EXSLT functions
  // namespace followed by #urn:x. The steps after each check use what it established, so the error
  // calls must not return.
  TemplateName(StylesheetConstructionContext &constructionContext,
               const AttributeListType &attributes, const Locator *locator)
      : m_context(constructionContext), m_saved(constructionContext.getCurrentNamespacesHandler()),
        m_attributes(constructionContext.getMemoryManager()),
        m_uri(constructionContext.getMemoryManager()),
        m_local(constructionContext.getMemoryManager()) {
    MemoryManager &manager = constructionContext.getMemoryManager();
    const KestroDOMChar *value = attributes.getValue(Constants::ATTRNAME_NAME);
    if (value == nullptr) {
      constructionContext.error(KestroMessages::RequiresAttribute_2Param, locator, s_elementName,
                                Constants::ATTRNAME_NAME);
    }
    const KestroDOMString text(value, manager);
    if (!KestroQName::isValidQName(text)) {
      constructionContext.error(KestroMessages::AttributeValueNotValidQName_2Param, locator,
                                Constants::ATTRNAME_NAME, value);
    }
    // An unprefixed name such as twice is a valid QName and passes the check above, so it has to
    // be caught here.
    const KestroDOMString prefix = StylesheetText::prefixOf(text);
    if (prefix.empty()) {
      KestroDOMString message(manager);
      message.append(u"The function name '");
      message.append(text);
      message.append(u"' of func:function has no prefix: a stylesheet function must be in a "
                     u"namespace.");
      EXSLTElementErrors::compileError(constructionContext, locator, message);
    }
    // A missing scope, an undeclared prefix and a prefix bound to the empty string all end in the
    // same error.
    const KestroDOMString *uri = m_saved == nullptr ? nullptr : m_saved->getNamespace(prefix);
    if (uri == nullptr || uri->empty()) {
      constructionContext.error(KestroMessages::PrefixNotDeclared_1Param, locator, &prefix);
    }
    m_uri = *uri;
    m_local = StylesheetText::localNameOf(text);
    KestroDOMString space(manager);
    templateNamespace(m_uri, space);
    // The extra prefix goes into a new scope made from the saved one. A stylesheet that binds f
    // itself keeps its own meaning for it in the body, which uses the saved scope.
    NamespacesHandler *scope = constructionContext.createNamespacesHandler(m_saved);
    scope->addDeclaration(KestroDOMString(s_templatePrefix, manager), space);
    // Switched only after the checks: a constructor that throws gets no destructor call, so a
    // failure before this point leaves the surrounding scope as it was.
    constructionContext.setCurrentNamespacesHandler(scope);
    KestroDOMString name(s_templatePrefix, manager);
    name.push_back(u':');
    name.append(m_local);
    m_attributes.addAttribute(KestroDOMString(Constants::ATTRNAME_NAME, manager), name);
  }
  ~TemplateName() { m_context.setCurrentNamespacesHandler(m_saved); }
  TemplateName(const TemplateName &) = delete;
  TemplateName &operator=(const TemplateName &) = delete;

  const AttributeListType &attributes() const { return m_attributes; }
  const KestroDOMString &uri() const { return m_uri; }
  const KestroDOMString &local() const { return m_local; }
  const NamespacesHandler *savedScope() const { return m_saved; }

private:
  StylesheetConstructionContext &m_context;
  const NamespacesHandler *const m_saved;
  ResultAttributeList m_attributes;
  KestroDOMString m_uri;
  KestroDOMString m_local;
};

// Delegating keeps the TemplateName temporary alive until the private constructor has finished,
// body included. The made-up scope is therefore current while ElemTemplate is built, and the
// earlier one returns right after.
ElemEXSLTFunction::ElemEXSLTFunction(StylesheetConstructionContext &constructionContext,
                                     Stylesheet &stylesheet, const AttributeListType &attributes,
                                     const Locator *locator)
    : ElemEXSLTFunction(constructionContext, stylesheet, attributes, locator,
                        TemplateName(constructionContext, attributes, locator)) {}

// The base class receives the substitute list, which holds nothing but the f: name. The function's
// real expanded name is kept in m_functionName, which the error messages use.
ElemEXSLTFunction::ElemEXSLTFunction(StylesheetConstructionContext &constructionContext,
                                     Stylesheet &stylesheet, const AttributeListType &attributes,
                                     const Locator *locator, const TemplateName &templateName)
    : ElemTemplate(constructionContext, stylesheet, templateName.attributes(), locator),
      m_functionName(templateName.uri(), templateName.local(),
                     constructionContext.getMemoryManager()),
      m_function(*this) {
  setElementName(KestroDOMString(s_elementName, constructionContext.getMemoryManager()));
  // The body is written in the element's own scope, not the one made for the name.
  setNamespacesHandler(templateName.savedScope());
  // Walks the element's original attributes, which the base class was not given, so this is where
  // anything other than name gets checked.
  for (tovra::XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    const KestroDOMChar *const name = attributes.getName(i);
    if (!StylesheetText::equals(name, Constants::ATTRNAME_NAME)) {
      checkUnknownAttribute(constructionContext, name, false);
    }
  }
}

ElemEXSLTFunction::~ElemEXSLTFunction() = default;

// Definition and lookup both build the namespace here, which keeps them in agreement; a change to
// the format reaches both. The function's own URI stays part of the result, so two functions
// called twice in urn:a and urn:b are filed apart, under namespaces ending in #urn:a and #urn:b.
void ElemEXSLTFunction::templateNamespace(const KestroDOMString &uri, KestroDOMString &result) {
  result.assign(KestroExtensionNamespaces::s_exsltFunctionsNamespace);
  result.push_back(u'#');
  result.append(uri);
}

// The dynamic_cast gives null both when the root knows no such template and when the one it finds
// is not a func:function.
const ElemEXSLTFunction *ElemEXSLTFunction::find(const StylesheetRoot &root,
                                                 const KestroDOMString &uri,
                                                 const KestroDOMString &localName) {
  MemoryManager &manager = uri.getMemoryManager();
  KestroDOMString space(manager);
  templateNamespace(uri, space);
  const KestroQNameByValue name(space, localName, manager);
  return dynamic_cast<const ElemEXSLTFunction *>(root.findNamedTemplate(name));
}

// Collects the parameters in document order, so that m_params[i] is the one that takes argument i.
// Clearing first keeps the positions right should this run again.
void ElemEXSLTFunction::postConstruction(StylesheetConstructionContext &constructionContext) {
  m_params.clear();
  for (const ElemTemplateElement *child = getFirstChildElem(); child != nullptr;
       child = child->getNextSiblingElem()) {
    // The static_cast below depends on this token belonging to ElemVariable objects.
    if (child->getXSLToken() == StylesheetConstructionContext::ELEMNAME_PARAM) {
      m_params.push_back(static_cast<const ElemVariable *>(child));
    }
  }
  ElemTemplate::postConstruction(constructionContext);
}

// Passing fewer arguments than there are parameters is allowed: with three parameters and two
// arguments, the first two are pushed and the third falls back to its own default. Passing more is
// an error, raised before any state changes.
XObjectPtr ElemEXSLTFunction::call(StylesheetExecutionContext &executionContext,
                                   KestroNode *context, const Function::XObjectArgVectorType &args,
                                   const Locator *) const {
  MemoryManager &manager = executionContext.getMemoryManager();
  if (args.size() > m_params.size()) {
    KestroDOMString name(manager);
    m_functionName.format(name);
    KestroDOMString text(manager);
    text.append(u"The function '");
    text.append(name);
    text.append(u"' has ");
    text.append(std::to_string(m_params.size()).c_str());
    text.append(u" parameter(s) but is called with ");
    text.append(std::to_string(args.size()).c_str());
    text.append(u" argument(s).");
    EXSLTElementErrors::runError(executionContext, *this, text);
  }
  XSLTEngineImpl *engine = executionContext.getXSLTEngine();
  // The guard is installed as an output of the engine, so without an engine the body cannot be
  // run.
  if (engine == nullptr) {
    KestroDOMString text(manager);
    m_function.getError(text);
    EXSLTElementErrors::runError(executionContext, *this, text);
  }
  // Declared outside the block below, so that the value is still there once the body's scopes have
  // been unwound. It must exist before the body runs, because func:result looks for the current
  // record.
  Invocation invocation(*this);
  {
    const StylesheetExecutionContext::TemplateDepthScope depth(executionContext, *this);
    const StylesheetExecutionContext::CurrentNodeScope current(executionContext, context);
    // No template rule is current inside a function body, whichever rule the calling expression
    // belongs to.
    const StylesheetExecutionContext::CurrentTemplateScope noRule(executionContext, nullptr);
    // Opened before the parameters are pushed, so that they fall into this call's variable context
    // and not the caller's.
    const StylesheetExecutionContext::ContextMarkerScope marker(executionContext);
    // The argument count was checked above, which keeps i within m_params.
    for (std::size_t i = 0; i < args.size(); ++i) {
      executionContext.pushParam(m_params[i]->getNameQName(), args[i]);
    }
    // The guard has to be declared before the scope that installs it: destruction runs in reverse,
    // so the engine lets go of the listener before the listener is gone.
    ResultTreeGuard guard(executionContext, *this);
    const OutputScope output(*engine, guard);
    executeChildren(executionContext);
  }
  if (!invocation.hasResult()) {
    return executionContext.getXObjectFactory()->createString(u"", 0);
  }
  XObjectPtr result = invocation.getResult();
  if (result->getType() == XObject::eTypeResultTreeFrag) {
    // Nothing but the caller's expression holds the fragment, and a path over
    // exsl:node-set() of it keeps its nodes past that value: the factory keeps it
    // for the rest of the transform.
    executionContext.getXObjectFactory()->holdReference(result);
  }
  return result;
}

// Remembers the record that was current. When f calls g, g's record points to f's, and f's is
// current again once g returns.
ElemEXSLTFunction::Invocation::Invocation(const ElemEXSLTFunction &function)
    : m_function(function), m_outer(s_currentInvocation) {
  s_currentInvocation = this;
}

// Correct only if records end in the reverse order of their creation, which holds for local
// variables as in call(). It also runs when an exception passes through, so the chain never keeps
// a pointer to a finished call.
ElemEXSLTFunction::Invocation::~Invocation() { s_currentInvocation = m_outer; }

ElemEXSLTFunction::Invocation *ElemEXSLTFunction::Invocation::current() {
  return s_currentInvocation;
}

} // namespace kestro
