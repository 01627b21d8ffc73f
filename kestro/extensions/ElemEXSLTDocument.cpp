/*
 * Writes an extra result document while a transform runs. The constructor compiles the recognized
 * attributes into value templates, and execute() evaluates them for the current node, checks them
 * and works out the path. It then opens the file, routes the engine's output into a serializer of
 * its own for the length of the children, and commits the file at the end. Scope objects put the
 * engine's output and the context's base and limit back, also when a child throws.
 */
#include "kestro/extensions/ElemEXSLTDocument.hpp"

#include "kestro/engine/StylesheetExecutionContextDefault.hpp"
#include "kestro/engine/XSLTEngineImpl.hpp"
#include "kestro/extensions/EXSLTElementErrors.hpp"
#include "kestro/extensions/KestroEXSLTElements.hpp"
#include "kestro/extensions/KestroFurtherResultFile.hpp"
#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/serializer/FormatterToHTML.hpp"
#include "kestro/serializer/FormatterToText.hpp"
#include "kestro/serializer/KestroFStreamOutputStream.hpp"
#include "kestro/serializer/KestroOutputStreamPrintWriter.hpp"
#include "kestro/serializer/KestroXMLSerializerFactory.hpp"
#include "kestro/stylesheet/AVT.hpp"
#include "kestro/stylesheet/Constants.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"
#include "kestro/stylesheet/StylesheetText.hpp"

#include <memory>

namespace kestro {

namespace {

// The order must match the attribute index constants, since one index serves this table,
// m_attributes, values and given. An entry out of place would store one attribute's value under
// another's index.
const KestroDOMChar *const s_attributeNames[] = {
    Constants::ATTRNAME_HREF,
    Constants::ATTRNAME_OUTPUT_METHOD,
    Constants::ATTRNAME_OUTPUT_VERSION,
    Constants::ATTRNAME_OUTPUT_ENCODING,
    Constants::ATTRNAME_OUTPUT_OMITXMLDECL,
    Constants::ATTRNAME_OUTPUT_STANDALONE,
    Constants::ATTRNAME_OUTPUT_DOCTYPE_PUBLIC,
    Constants::ATTRNAME_OUTPUT_DOCTYPE_SYSTEM,
    Constants::ATTRNAME_OUTPUT_INDENT,
    Constants::ATTRNAME_OUTPUT_MEDIATYPE,
};

std::string toUTF8(const KestroDOMString &text) {
  CharVectorType bytes;
  TranscodeToLocalCodePage(text, bytes, false, '?');
  return std::string(bytes.begin(), bytes.end());
}

KestroDOMString fromUTF8(const std::string &text, MemoryManager &manager) {
  return KestroDOMString(text.c_str(), manager,
                         static_cast<KestroDOMString::size_type>(text.size()));
}

// Directs the engine's output to a listener for as long as the object lives. Popping in the
// destructor matters when a child throws: otherwise the engine would keep a pointer to a listener
// that is already destroyed.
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

ElemEXSLTDocument::ElemEXSLTDocument(StylesheetConstructionContext &constructionContext,
                                     Stylesheet &stylesheet, const KestroDOMString &name,
                                     const AttributeListType &attributes, const Locator *locator)
    : ElemTemplateElement(constructionContext, stylesheet, KestroEXSLTElements::eTokenDocument,
                          locator, name.c_str()) {
  MemoryManager &manager = constructionContext.getMemoryManager();
  for (tovra::XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    const KestroDOMChar *const attribute = attributes.getName(i);
    const KestroDOMChar *const value = attributes.getValue(i);
    bool known = false;
    for (int which = 0; which < eAttributeCount; ++which) {
      if (StylesheetText::equals(attribute, s_attributeNames[which])) {
        // Kept as a template because its value may depend on the node being processed, so it is
        // worked out anew at each execution.
        m_attributes[which] =
            constructionContext.createAVT(getLocator(), KestroDOMString(attribute, manager),
                                          KestroDOMString(value, manager), *this);
        known = true;
        break;
      }
    }
    // Elements written as CDATA sections are a setting of the main result only;
    // the attribute is accepted and has no effect here.
    if (!known &&
        !StylesheetText::equals(attribute, Constants::ATTRNAME_OUTPUT_CDATA_SECTION_ELEMENTS) &&
        !processSpaceAttr(constructionContext, attribute, value)) {
      // Reached only when the name is not in the table, is not the CDATA setting and was not taken
      // by processSpaceAttr(); the tests run in that order and stop at the first match.
      checkUnknownAttribute(constructionContext, attribute, false);
    }
  }
  // Attributes may come in any order, so a missing href can be told only after the loop.
  if (m_attributes[eHref] == nullptr) {
    constructionContext.error(KestroMessages::RequiresAttribute_2Param, getLocator(),
                              getElementName().c_str(), Constants::ATTRNAME_HREF);
  }
}

ElemEXSLTDocument::~ElemEXSLTDocument() = default;

namespace {

// Makes a result document the base for the result documents written inside it, and
// gives the enclosing base and allowed directory back on the way out.
class NestedResultScope {
public:
  NestedResultScope(StylesheetExecutionContextDefault *context, const KestroDOMString &location,
                    const KestroDOMString &allowed)
      : m_context(context) {
    if (m_context == nullptr) {
      return;
    }
    // Both old values must be read before either is overwritten, as the destructor puts them back.
    // They are copies, so nested documents can stack these scopes to any depth.
    m_base = m_context->getOutputBase();
    m_limit = m_context->getOutputDirectoryLimit();
    m_context->setOutputBase(location);
    // An empty directory means there is none to impose, so the limit in force stays.
    if (!allowed.empty()) {
      m_context->setOutputDirectoryLimit(allowed);
    }
  }
  ~NestedResultScope() {
    if (m_context != nullptr) {
      m_context->setOutputBase(m_base);
      m_context->setOutputDirectoryLimit(m_limit);
    }
  }
  NestedResultScope(const NestedResultScope &) = delete;
  NestedResultScope &operator=(const NestedResultScope &) = delete;

private:
  StylesheetExecutionContextDefault *m_context;
  KestroDOMString m_base;
  KestroDOMString m_limit;
};

} // namespace

// Everything that can be judged from the attributes is checked before the file is opened, so a bad
// value ends the transform without touching the disk. Each failure leaves through runError(),
// which does not return.
void ElemEXSLTDocument::execute(StylesheetExecutionContext &executionContext) const {
  if (executionContext.hasTraceListeners()) {
    executionContext.fireTraceEvent(*this);
  }
  MemoryManager &manager = executionContext.getMemoryManager();
  XSLTEngineImpl *engine = executionContext.getXSLTEngine();
  KestroNode *const current = executionContext.getCurrentNode();
  // One initializer for each attribute, so that every string uses the context's manager; a further
  // attribute constant needs a further entry here.
  KestroDOMString values[eAttributeCount] = {KestroDOMString(manager), KestroDOMString(manager),
                                             KestroDOMString(manager), KestroDOMString(manager),
                                             KestroDOMString(manager), KestroDOMString(manager),
                                             KestroDOMString(manager), KestroDOMString(manager),
                                             KestroDOMString(manager), KestroDOMString(manager)};
  bool given[eAttributeCount] = {};
  for (int which = 0; which < eAttributeCount; ++which) {
    if (m_attributes[which] != nullptr) {
      m_attributes[which]->evaluate(values[which], current, *this, executionContext);
      // Tells an attribute that is absent from one that evaluates to an empty string: the first
      // gets a default, the second is checked like any other value.
      given[which] = true;
    }
  }
  const auto fail = [&](const std::u16string &text) {
    EXSLTElementErrors::runError(executionContext, *this, KestroDOMString(text.c_str(), manager));
  };
  // Gives the default for an absent attribute and otherwise accepts just the two constants; any
  // other value ends the transform with the catalogued message.
  const auto yesOrNo = [&](int which, bool otherwise) {
    if (!given[which]) {
      return otherwise;
    }
    if (values[which] == Constants::ATTRVAL_YES) {
      return true;
    }
    if (values[which] != Constants::ATTRVAL_NO) {
      const KestroDOMString attribute(s_attributeNames[which], manager);
      KestroDOMString text(manager);
      KestroMessageLoader::getMessage(text, KestroMessages::ElementHasIllegalAttributeValue_3Param,
                                      getElementName().c_str(), attribute.c_str(),
                                      values[which].c_str());
      EXSLTElementErrors::runError(executionContext, *this, text);
    }
    return false;
  };
  const KestroDOMString &method = values[eMethod];
  const bool html = method == Constants::ATTRVAL_OUTPUT_METHOD_HTML;
  const bool text = method == Constants::ATTRVAL_OUTPUT_METHOD_TEXT;
  // An absent method passes this test and, being neither HTML nor text, later gets the XML
  // serializer.
  if (given[eMethod] && !html && !text && method != Constants::ATTRVAL_OUTPUT_METHOD_XML) {
    fail(u"The result document of " + std::u16string(getElementName().c_str()) +
         u" has an unknown output method '" + std::u16string(method.c_str()) + u"'.");
  }
  // HTML is indented unless told otherwise, the other methods only on request: with no indent
  // attribute, html gives true and xml gives false.
  const bool indent = yesOrNo(eIndent, html);
  const bool omitDeclaration = yesOrNo(eOmitXMLDeclaration, false);
  if (given[eStandalone]) {
    // Called for its check alone; the serializer is later given the attribute's string, not this
    // result.
    yesOrNo(eStandalone, false);
  }
  // The engine is dereferenced below without another test, which relies on fail() throwing.
  if (engine == nullptr) {
    fail(u"The result document of " + std::u16string(getElementName().c_str()) +
         u" has no transform to run in.");
  }

  // Where it goes.
  std::string base;
  std::string limit;
  // The base, the limit and the record of written paths belong to the default context. Under
  // another context both strings stay empty and the test for a second writing is skipped.
  auto *defaults = dynamic_cast<StylesheetExecutionContextDefault *>(&executionContext);
  if (defaults != nullptr) {
    base = toUTF8(defaults->getOutputBase());
    limit = toUTF8(defaults->getOutputDirectoryLimit());
  }
  std::string path;
  std::string refusal;
  // A refusal has to read as the middle of a sentence, since the message puts words before and
  // after it.
  if (!KestroFurtherResultFile::resolve(toUTF8(values[eHref]), base, limit, path, refusal)) {
    KestroDOMString message(u"The result document ", manager);
    message.append(fromUTF8(refusal, manager));
    message.append(u"; nothing was written.");
    EXSLTElementErrors::runError(executionContext, *this, message);
  }
  const KestroDOMString shownPath = fromUTF8(path, manager);
  // Claimed by resolved path rather than by href, and before opening, so that a repeated path is
  // refused while the earlier result is still untouched.
  if (defaults != nullptr && !defaults->claimFurtherResult(shownPath)) {
    KestroDOMString message(u"The result document '", manager);
    message.append(shownPath);
    message.append(u"' is written a second time in one transform.");
    EXSLTElementErrors::runError(executionContext, *this, message);
  }
  KestroFurtherResultFile file(path);
  if (!file.isOpen()) {
    KestroDOMString message(manager);
    KestroMessageLoader::getMessage(message, KestroMessages::ErrorOpeningFile_1Param,
                                    shownPath.c_str());
    EXSLTElementErrors::runError(executionContext, *this, message);
  }

  {
    // The block makes the listener, the writer and the stream go, in that order, before the file
    // is committed. Each uses the one declared before it, so the declarations must keep their
    // order.
    KestroFStreamOutputStream stream(file.getHandle(), manager);
    KestroOutputStreamPrintWriter writer(stream);
    // A negative amount is raised to zero: -1 becomes 0, while 2 stays 2.
    const int amount =
        executionContext.getIndentAmount() < 0 ? 0 : executionContext.getIndentAmount();
    std::unique_ptr<FormatterListener> listener;
    if (html) {
      listener = std::make_unique<FormatterToHTML>(
          writer, values[eEncoding], values[eMediaType], values[eDoctypeSystem],
          values[eDoctypePublic], indent, amount, executionContext.getEscapeURLsSetting(true),
          executionContext.getOmitMETATagSetting(false), manager);
    } else if (text) {
      // Text output takes only the encoding from the attributes; the doctype, version and indent
      // values are checked or evaluated but not passed on.
      listener = std::make_unique<FormatterToText>(writer, values[eEncoding], true, true, manager);
    } else {
      // The standalone setting is part of the XML declaration, so it is blanked when the
      // declaration is omitted: with both attributes set to yes, the serializer gets false and an
      // empty string.
      listener.reset(KestroXMLSerializerFactory::create(
          manager, writer, values[eVersion], indent, amount, values[eEncoding], values[eMediaType],
          values[eDoctypeSystem], values[eDoctypePublic], !omitDeclaration,
          omitDeclaration ? KestroDOMString(manager) : values[eStandalone]));
    }
    listener->setPrefixResolver(engine);
    // A result document written inside another one names its place relative to the
    // enclosing document, as EXSLT has it, while staying inside the directory the main
    // result allows.
    const NestedResultScope nested(
        defaults, shownPath,
        fromUTF8(KestroFurtherResultFile::allowedDirectory(base, limit), manager));
    {
      // The inner block ends the redirection before the flushes, so the start, the children and
      // the end of the document all reach this listener and nothing later does.
      const OutputScope output(*engine, *listener);
      engine->startDocument();
      executeChildren(executionContext);
      engine->endDocument();
    }
    // The writer goes first, as its flush hands text to the stream; the other way round, that text
    // could miss the stream's own flush.
    writer.flush();
    stream.flush();
  }
  // Reached only when the children have run to the end; an exception from them passes this call
  // by, leaving the file uncommitted.
  if (!file.commit()) {
    KestroDOMString message(manager);
    KestroMessageLoader::getMessage(message, KestroMessages::ErrorWritingFile_1Param,
                                    shownPath.c_str());
    EXSLTElementErrors::runError(executionContext, *this, message);
  }
}

} // namespace kestro
