// Compiles arbitrary bytes as a stylesheet and, when that succeeds, runs it over a
// source document. The input splits at its first NUL byte: the stylesheet before it,
// the source after it (a small fixed source when there is no NUL). Stylesheet text
// that does not name the XSLT namespace is taken as the content of an xsl:stylesheet
// element, so that mutations spend their effort on declarations and instructions
// rather than on the boilerplate around them. A hostile stylesheet must end in one of
// the library's exceptions, never in a crash, a sanitizer report, a leak, a hang or
// unbounded memory.
//
// A result written as UTF-8 XML must also read back: it is parsed again, with
// namespaces, as the content of a wrapper element, and a result that does not parse
// (ill-formed markup, a reserved prefix declared, one attribute written twice) is a
// finding too. Results that may fairly not parse are left alone: other methods and
// encodings, disable-output-escaping, a document type declaration, XML 1.1 input.
//
// Nothing outside the input is read: includes and imports are refused, document()
// answers only documents already known, and external entities resolve to nothing.
// Template nesting, the work of one transform and the length of one string are held
// low so that runaway recursion and exponential growth end quickly.
#include "kestro/dom/KestroDocument.hpp"
#include "kestro/dom/KestroSourceTreeDOMSupport.hpp"
#include "kestro/dom/KestroSourceTreeParserLiaison.hpp"
#include "kestro/engine/StylesheetExecutionContextDefault.hpp"
#include "kestro/engine/XSLTEngineImpl.hpp"
#include "kestro/engine/XSLTInit.hpp"
#include "kestro/engine/XSLTInputSource.hpp"
#include "kestro/engine/XSLTProcessorEnvSupportDefault.hpp"
#include "kestro/engine/XSLTResultTarget.hpp"
#include "kestro/foundation/KestroDOMException.hpp"
#include "kestro/foundation/KestroMemMgrs.hpp"
#include "kestro/foundation/ProblemListener.hpp"
#include "kestro/foundation/XSLException.hpp"
#include "kestro/stylesheet/StylesheetConstructionContextDefault.hpp"
#include "kestro/stylesheet/StylesheetRoot.hpp"
#include "kestro/xpath/XObjectFactoryDefault.hpp"
#include "kestro/xpath/XPathFactoryDefault.hpp"
#include "tovra/framework/MemBufInputSource.hpp"
#include "tovra/parsers/SAX2XMLReaderImpl.hpp"
#include "tovra/sax/EntityResolver.hpp"
#include "tovra/sax/ErrorHandler.hpp"
#include "tovra/sax/SAXException.hpp"
#include "tovra/sax/SAXParseException.hpp"
#include "tovra/sax2/DefaultHandler.hpp"
#include "tovra/util/PlatformUtils.hpp"
#include "tovra/util/XMLException.hpp"
#include "tovra/util/XMLUni.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>

using namespace kestro;

namespace {

// Deep enough for ordinary stylesheets, shallow enough that a runaway recursion
// fails quickly. KESTRO_FUZZ_MAX_DEPTH overrides it while triaging (0: the engine's
// own default, which leaves only the native stack check to stop a recursion).
std::size_t maxTemplateDepth() {
  const char *setting = std::getenv("KESTRO_FUZZ_MAX_DEPTH");
  return setting == nullptr ? 200 : static_cast<std::size_t>(std::strtoul(setting, nullptr, 10));
}

// Far past what the corpus needs, far below what would run for seconds or take
// gigabytes: a stylesheet whose work or strings grow exponentially ends in an error.
constexpr std::size_t s_maxSteps = 2000000;
constexpr std::size_t s_maxStringLength = 1 << 20;

const char s_xsltNamespace[] = "http://www.w3.org/1999/XSL/Transform";
const char s_wrapperStart[] =
    "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'"
    " xmlns:p='urn:p'>";
const char s_wrapperEnd[] = "</xsl:stylesheet>";

const char s_defaultSource[] =
    "<doc xmlns:p='urn:p' a='1'><p:item n='3' id='i1'>gamma<sub>2</sub></p:item>"
    "<item n='1' id='i2'>alpha<!--c--><?pi x?></item><item n='2'>beta</item>"
    "<group><item n='10' xml:lang='en'>delta</item></group></doc>";

// Counts what the serializer writes and keeps the start of it; echoes it when told.
// Past s_limit bytes every write fails, so that a result growing without end stops
// the transform through the serializer's own write error instead of running on.
class CountingBuffer : public std::streambuf {
public:
  static constexpr std::size_t s_kept = 1 << 20;
  static constexpr std::size_t s_limit = 4 << 20;
  explicit CountingBuffer(std::FILE *echo) : m_echo(echo) {}
  std::size_t count = 0;
  std::string kept;

protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof()))
      return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char *text, std::streamsize n) override {
    const std::size_t length = static_cast<std::size_t>(n);
    if (count + length > s_limit)
      return 0;
    count += length;
    if (kept.size() < s_kept)
      kept.append(text, std::min(length, s_kept - kept.size()));
    if (m_echo != nullptr)
      std::fwrite(text, 1, length, m_echo);
    return n;
  }

private:
  std::FILE *m_echo;
};

// Reads every report so that a dangling message or locator shows up here.
class TouchingListener : public ProblemListener {
public:
  std::size_t sum = 0;
  void problem(eSource, eClassification, const KestroDOMString &message,
               const KestroNode *) override {
    touch(message);
  }
  void problem(eSource, eClassification, const KestroDOMString &message, const Locator *locator,
               const KestroNode *) override {
    touch(message);
    if (locator != nullptr) {
      const KestroDOMChar *id = locator->getSystemId();
      for (std::size_t i = 0; id != nullptr && id[i] != 0; ++i)
        sum += id[i];
      sum += static_cast<std::size_t>(locator->getLineNumber());
    }
  }
  void setPrintWriter(ProblemListenerWriter *) override {}

private:
  void touch(const KestroDOMString &message) {
    for (KestroDOMString::size_type i = 0; i < message.length(); ++i)
      sum += message[i];
  }
};

// External entities and DTD subsets read as empty.
class EmptyEntityResolver : public tovra::EntityResolver {
public:
  tovra::InputSource *resolveEntity(const tovra::XMLCh *const,
                                    const tovra::XMLCh *const systemId) override {
    static const tovra::XMLByte nothing[1] = {0};
    return new tovra::MemBufInputSource(nothing, 0, systemId == nullptr ? u"entity" : systemId);
  }
};

void report(const char *what, const char16_t *message);

// Parse errors end the parse without a report on stderr (unless triaging).
class QuietErrorHandler : public tovra::ErrorHandler {
public:
  void warning(const tovra::SAXParseException &) override {}
  void error(const tovra::SAXParseException &exception) override {
    report("parser error", exception.getMessage());
  }
  void fatalError(const tovra::SAXParseException &exception) override {
    throw tovra::SAXParseException(exception);
  }
  void resetErrors() override {}
};

// Notes the first error or fatal error of a parse; a fatal error ends it.
class ReadBackErrors : public tovra::DefaultHandler {
public:
  std::string first;
  void error(const tovra::SAXParseException &exception) override { note(exception); }
  void fatalError(const tovra::SAXParseException &exception) override {
    note(exception);
    throw tovra::SAXParseException(exception);
  }

private:
  void note(const tovra::SAXParseException &exception) {
    if (!first.empty())
      return;
    std::string text;
    const tovra::XMLCh *message = exception.getMessage();
    for (std::size_t i = 0; message != nullptr && message[i] != 0; ++i)
      text += message[i] < 0x80 ? static_cast<char>(message[i]) : '?';
    // A namespace name that is no URI is allowed, if frowned on; the stylesheet or
    // source it came from had it already.
    if (text.find("is not a valid URI") != std::string::npos)
      return;
    first = text.empty() ? std::string("(no message)") : text;
  }
};

bool contains(const std::string &text, const char *what) {
  return text.find(what) != std::string::npos;
}

// The first error a namespace-aware parse of the text reports; empty when none.
std::string readBackError(const std::string &text) {
  tovra::SAX2XMLReaderImpl reader;
  reader.setFeature(tovra::XMLUni::fgSAX2CoreNameSpaces, true);
  ReadBackErrors errors;
  reader.setErrorHandler(&errors);
  tovra::MemBufInputSource input(reinterpret_cast<const tovra::XMLByte *>(text.data()), text.size(),
                                 "result.xml");
  try {
    reader.parse(input);
  } catch (const tovra::SAXException &) {
  } catch (const tovra::XMLException &) {
    if (errors.first.empty())
      errors.first = "parser failure";
  }
  return errors.first;
}

// KESTRO_FUZZ_KNOWN_READBACK holds '|'-separated parser messages (or parts of them)
// of read-back failures already reported, so that a run can look for others.
bool isKnownReadBackError(const std::string &message) {
  const char *setting = std::getenv("KESTRO_FUZZ_KNOWN_READBACK");
  if (setting == nullptr)
    return false;
  const std::string known(setting);
  std::size_t start = 0;
  while (start <= known.size()) {
    const std::size_t end = std::min(known.find('|', start), known.size());
    if (end > start && message.find(known.substr(start, end - start)) != std::string::npos)
      return true;
    start = end + 1;
  }
  return false;
}

// Parses the result again when it is one the checks above apply to, and stops the
// run when it does not read back. A stylesheet that is not namespace-well-formed
// itself is left alone: what it writes says nothing new.
void checkReadsBack(const std::string &stylesheet, const char *source, std::size_t sourceSize,
                    const CountingBuffer &sink) {
  const std::string &out = sink.kept;
  if (sink.count != out.size() || out.compare(0, 5, "<?xml") != 0)
    return;
  const std::size_t declarationEnd = out.find("?>");
  if (declarationEnd == std::string::npos)
    return;
  const std::string declaration = out.substr(0, declarationEnd);
  if (!contains(declaration, "version=\"1.0\"") || !contains(declaration, "encoding=\"UTF-8\""))
    return;
  const std::string sourceText(source, sourceSize);
  if (contains(stylesheet, "disable-output-escaping") || contains(out, "<!DOCTYPE") ||
      contains(stylesheet, "version=\"1.1\"") || contains(stylesheet, "version='1.1'") ||
      contains(sourceText, "version=\"1.1\"") || contains(sourceText, "version='1.1'"))
    return;
  const std::string error = readBackError("<w>" + out.substr(declarationEnd + 2) + "</w>");
  if (error.empty() || isKnownReadBackError(error) || !readBackError(stylesheet).empty())
    return;
  std::fprintf(stderr, "the result does not read back as XML: %s\n--- result ---\n%s\n",
               error.c_str(), out.c_str());
  std::abort();
}

// Includes and imports would read files named by the input.
class SealedConstructionContext : public StylesheetConstructionContextDefault {
public:
  using StylesheetConstructionContextDefault::StylesheetConstructionContextDefault;
  void parseXML(const KestroDOMString &url, tovra::DocumentHandler &) override {
    error(KestroMessages::DocumentCouldNotBeLoaded_1Param, getLocatorFromStack(), &url);
  }
};

// document() sees only the documents the transform already registered.
class SealedEnvSupport : public XSLTProcessorEnvSupportDefault {
public:
  using XSLTProcessorEnvSupportDefault::XSLTProcessorEnvSupportDefault;
  KestroDocument *parseXML(MemoryManager &, const KestroDOMString &urlString,
                           const KestroDOMString &, ErrorHandler *) override {
    return getSourceDocument(urlString);
  }
};

// The per-transform objects, built and torn down in the facade's order.
struct Session {
  Session()
      : manager(KestroMemMgrs::getDefault()), liaison(domSupport, manager), env(manager),
        factory(XObjectFactoryDefault::create(manager, 10, 10, 10, 5)),
        xpathFactory(XPathFactoryDefault::create(manager)),
        stylesheetXPathFactory(XPathFactoryDefault::create(manager)),
        engine(manager, liaison, env, domSupport, *factory, *xpathFactory),
        executionContext(manager, &engine, &env, &domSupport, factory),
        constructionContextOwner(
            std::make_unique<SealedConstructionContext>(manager, engine, *stylesheetXPathFactory)),
        constructionContext(*constructionContextOwner) {
    liaison.setEntityResolver(&resolver);
    liaison.setErrorHandler(&errors);
    env.setProcessor(&engine);
    engine.setProblemListener(&listener);
    static const std::size_t depth = maxTemplateDepth();
    executionContext.setMaxTemplateDepth(depth);
    executionContext.setMaxSteps(s_maxSteps);
    executionContext.setMaxStringLength(s_maxStringLength);
  }
  ~Session() {
    try {
      executionContext.reset();
    } catch (...) {
    }
    // The compiled stylesheet and its context go before the factory of its expressions.
    constructionContextOwner.reset();
    XPathFactoryDefault::destroy(stylesheetXPathFactory);
    XPathFactoryDefault::destroy(xpathFactory);
    XObjectFactoryDefault::destroy(factory);
  }

  MemoryManager &manager;
  EmptyEntityResolver resolver;
  QuietErrorHandler errors;
  KestroSourceTreeDOMSupport domSupport;
  KestroSourceTreeParserLiaison liaison;
  SealedEnvSupport env;
  XObjectFactoryDefault *factory;
  XPathFactoryDefault *xpathFactory;
  XPathFactoryDefault *stylesheetXPathFactory;
  XSLTEngineImpl engine;
  StylesheetExecutionContextDefault executionContext;
  TouchingListener listener;
  std::unique_ptr<SealedConstructionContext> constructionContextOwner;
  SealedConstructionContext &constructionContext;
};

// Set to report each run's outcome on stderr while triaging a finding.
const bool s_verbose = std::getenv("KESTRO_FUZZ_VERBOSE") != nullptr;

void report(const char *what, const char16_t *message) {
  if (!s_verbose)
    return;
  std::string text;
  for (std::size_t i = 0; message != nullptr && message[i] != 0; ++i)
    text += message[i] < 0x80 ? static_cast<char>(message[i]) : '?';
  std::fprintf(stderr, "%s: %s\n", what, text.c_str());
}

void refused(const char16_t *message) { report("refused", message); }

void transform(const std::string &stylesheet, const char *source, std::size_t sourceSize) {
  Session session;
  std::istringstream stylesheetStream(stylesheet);
  XSLTInputSource stylesheetInput(&stylesheetStream, session.manager);
  stylesheetInput.setSystemId(u"stylesheet.xsl");
  StylesheetRoot *root =
      session.engine.processStylesheet(stylesheetInput, session.constructionContext);
  if (root == nullptr) {
    if (s_verbose)
      std::fprintf(stderr, "no stylesheet\n");
    return;
  }
  tovra::MemBufInputSource sourceBytes(reinterpret_cast<const tovra::XMLByte *>(source), sourceSize,
                                       "source.xml");
  KestroDocument *document =
      session.liaison.parseXMLStream(sourceBytes, KestroDOMString(u"source.xml"));
  if (document == nullptr) {
    if (s_verbose)
      std::fprintf(stderr, "no source document\n");
    return;
  }
  const XSLTInputSource sourceInput(static_cast<KestroNode *>(document), session.manager);
  session.executionContext.setStylesheetRoot(root);
  CountingBuffer sink(s_verbose ? stderr : nullptr);
  std::ostream out(&sink);
  XSLTResultTarget target(out, session.manager);
  session.engine.process(sourceInput, target, session.executionContext);
  checkReadsBack(stylesheet, source, sourceSize, sink);
  if (s_verbose)
    std::fprintf(stderr, "\ntransformed: %zu bytes out, %zu report checksum\n", sink.count,
                 session.listener.sum);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static XSLTInit *init = [] {
    tovra::XMLPlatformUtils::Initialize();
    return XSLTInit::create(KestroMemMgrs::getDefault());
  }();
  (void)init;
  const char *bytes = reinterpret_cast<const char *>(data);
  const std::string input(bytes, size);
  const std::size_t split = input.find('\0');
  std::string stylesheet = input.substr(0, split);
  if (stylesheet.empty())
    return 0;
  if (stylesheet.find(s_xsltNamespace) == std::string::npos)
    stylesheet = s_wrapperStart + stylesheet + s_wrapperEnd;
  const char *source = s_defaultSource;
  std::size_t sourceSize = sizeof s_defaultSource - 1;
  if (split != std::string::npos) {
    source = bytes + split + 1;
    sourceSize = size - split - 1;
  }
  try {
    transform(stylesheet, source, sourceSize);
  } catch (const XSLException &error) {
    refused(error.getMessage().c_str());
  } catch (const KestroDOMException &) {
    refused(u"DOM exception");
  } catch (const tovra::SAXException &error) {
    refused(error.getMessage());
  } catch (const tovra::XMLException &error) {
    refused(error.getMessage());
  } catch (const std::exception &error) {
    // Anything else escaping is a fault of its own: say what it was.
    std::fprintf(stderr, "unexpected exception: %s\n", error.what());
    std::abort();
  }
  return 0;
}
