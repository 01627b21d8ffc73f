// kestro-xpath: evaluates one XPath expression against one document and prints the value.
//
//   kestro-xpath [-n prefix=uri]... EXPRESSION FILE
//   kestro-xpath --method xml|html|text [--encoding NAME] [--indent] ... EXPRESSION FILE
//
// The output format is meant to be read by scripts: one header line with the type, and for
// a node-set one line per node in document order (kind, name(), string value, separated by
// tabs). Text is UTF-8 with "\n" line ends; backslash, newline, carriage return and tab in
// strings are written as \\, \n, \r and \t so that every value stays on its line.
//
// With --method the value is instead written through the library's serializer of that
// output method, as copying it into a result document would write it.
//
// Exit status: 0 success; 1 the expression could not be compiled or evaluated; 2 the
// document could not be read or is not well-formed; 3 bad command line; 4 the output could
// not be written (for example a closed pipe, or a character the output encoding cannot
// hold where no character reference is allowed), so a truncated result is never a success.

#include "cli/support/ResultWriter.hpp"
#include "kestro/dom/DOMServices.hpp"
#include "kestro/dom/KestroAttr.hpp"
#include "kestro/dom/KestroDocument.hpp"
#include "kestro/dom/KestroNode.hpp"
#include "kestro/dom/KestroSourceTreeDOMSupport.hpp"
#include "kestro/dom/KestroSourceTreeInit.hpp"
#include "kestro/dom/KestroSourceTreeParserLiaison.hpp"
#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/KestroMemMgrs.hpp"
#include "kestro/foundation/KestroUTF16.hpp"
#include "kestro/foundation/KestroUTF8.hpp"
#include "kestro/foundation/KestroUnicode.hpp"
#include "kestro/foundation/KestroVector.hpp"
#include "kestro/foundation/XSLException.hpp"
#include "kestro/serializer/XMLSupportInit.hpp"
#include "kestro/xpath/KestroQName.hpp"
#include "kestro/xpath/MutableNodeRefList.hpp"
#include "kestro/xpath/PrefixResolver.hpp"
#include "kestro/xpath/XObject.hpp"
#include "kestro/xpath/XObjectFactoryDefault.hpp"
#include "kestro/xpath/XPath.hpp"
#include "kestro/xpath/XPathConstructionContextDefault.hpp"
#include "kestro/xpath/XPathEnvSupportDefault.hpp"
#include "kestro/xpath/XPathExecutionContextDefault.hpp"
#include "kestro/xpath/XPathInit.hpp"
#include "kestro/xpath/XPathParserException.hpp"
#include "kestro/xpath/XPathProcessorImpl.hpp"
#include "tovra/framework/BinFileInputStream.hpp"
#include "tovra/framework/LocalFileInputSource.hpp"
#include "tovra/framework/StdInInputSource.hpp"
#include "tovra/sax/ErrorHandler.hpp"
#include "tovra/sax/InputSource.hpp"
#include "tovra/sax/SAXException.hpp"
#include "tovra/sax/SAXParseException.hpp"
#include "tovra/util/OutOfMemoryException.hpp"
#include "tovra/util/PlatformUtils.hpp"
#include "tovra/util/XMLException.hpp"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

using namespace kestro;

namespace {

enum ExitCode {
  eExitSuccess = 0,
  eExitXPathError = 1,
  eExitDocumentError = 2,
  eExitUsage = 3,
  eExitWriteError = 4
};

const char s_programName[] = "kestro-xpath";

const char s_usage[] =
    "usage: kestro-xpath [-n prefix=uri]... EXPRESSION FILE\n"
    "       kestro-xpath --method xml|html|text [--encoding NAME] [--indent]\n"
    "                    [-n prefix=uri]... EXPRESSION FILE\n"
    "\n"
    "Parses FILE (a path, or - for standard input) and evaluates the XPath 1.0\n"
    "EXPRESSION with the document node as the context node.\n"
    "\n"
    "  -n prefix=uri    bind prefix to the namespace uri for the expression (repeatable)\n"
    "  --method METHOD  write the selected nodes as one result document through the\n"
    "                   xml, html or text serializer instead of listing them (a value\n"
    "                   that is not a node-set is written as text)\n"
    "  --encoding NAME  the output encoding with --method (default UTF-8)\n"
    "  --indent         indent the output with --method\n"
    "  --no-external    read nothing outside FILE (external DTD, entities)\n"
    "  -h, --help       print this help and exit\n"
    "  --               end of options (for an EXPRESSION such as -x)\n"
    "\n"
    "Output (UTF-8), by the type of the value:\n"
    "  boolean true|false\n"
    "  number N\n"
    "  string S\n"
    "  node-set K, then one line per node in document order:\n"
    "    KIND<tab>NAME<tab>STRING-VALUE\n"
    "  where KIND is root, element, attribute, text, comment, processing-instruction\n"
    "  or namespace. In strings, \\ newline carriage-return and tab are written as\n"
    "  \\\\ \\n \\r and \\t.\n"
    "\n"
    "Exit status: 0 success, 1 XPath error, 2 unreadable or ill-formed document,\n"
    "3 bad command line, 4 output could not be written.\n";

// ---------------------------------------------------------------------------------------------
// UTF-16 to UTF-8. A lone surrogate (possible in strings cut by substring()) becomes U+FFFD
// rather than bytes no reader accepts.

bool needsEscape(char16_t unit) {
  return unit == u'\\' || unit == u'\n' || unit == u'\r' || unit == u'\t';
}

void appendText(std::string &out, const KestroDOMChar *units, std::size_t length, bool escape) {
  out.reserve(out.size() + length);
  for (std::size_t i = 0; i < length; ++i) {
    // Runs of plain ASCII, the bulk of most documents, are copied without the checks below.
    std::size_t end = i;
    while (end < length && units[end] < 0x80 && !(escape && needsEscape(units[end]))) {
      ++end;
    }
    if (end != i) {
      const std::size_t start = out.size();
      out.resize(start + (end - i));
      char *target = &out[start];
      for (std::size_t k = i; k < end; ++k) {
        *target++ = static_cast<char>(units[k]);
      }
      i = end;
      if (i == length) {
        break;
      }
    }
    const char16_t unit = units[i];
    if (unit < 0x80) {
      if (escape) {
        switch (unit) {
        case u'\\':
          out.append("\\\\");
          continue;
        case u'\n':
          out.append("\\n");
          continue;
        case u'\r':
          out.append("\\r");
          continue;
        case u'\t':
          out.append("\\t");
          continue;
        default:
          break;
        }
      }
      out.push_back(static_cast<char>(unit));
    } else if (KestroUTF16::isHighSurrogate(unit) && i + 1 < length &&
               KestroUTF16::isLowSurrogate(units[i + 1])) {
      KestroUTF8::append(out, KestroUTF16::joinSurrogates(unit, units[i + 1]));
      ++i;
    } else if (KestroUTF16::isSurrogate(unit)) {
      KestroUTF8::append(out, KestroUnicode::charReplacementCharacter);
    } else {
      KestroUTF8::append(out, unit);
    }
  }
}

void appendText(std::string &out, const KestroDOMString &text, bool escape) {
  appendText(out, text.c_str(), text.length(), escape);
}

std::string toUTF8(const KestroDOMChar *units) {
  std::string result;
  if (units != nullptr) {
    appendText(result, units, KestroDOMString::length(units), false);
  }
  return result;
}

std::string toUTF8(const KestroDOMString &text) {
  std::string result;
  appendText(result, text, false);
  return result;
}

// Bytes from the command line as UTF-8 for a message: each ill-formed sequence becomes
// U+FFFD, so that the message itself is text.
std::string printable(const std::string &bytes) {
  std::string out;
  const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
  std::size_t available = bytes.size();
  while (available != 0) {
    const KestroUTF8::Decoded decoded = KestroUTF8::decode(p, available);
    if (decoded.status == KestroUTF8::eDecode::OK) {
      out.append(reinterpret_cast<const char *>(p), decoded.length);
    } else {
      KestroUTF8::append(out, KestroUnicode::charReplacementCharacter);
    }
    p += decoded.length;
    available -= decoded.length;
  }
  return out;
}

void printError(const std::string &text) {
  std::fprintf(stderr, "%s: %s\n", s_programName, text.c_str());
  std::fflush(stderr);
}

// ---------------------------------------------------------------------------------------------
// Standard output, buffered, with every write checked.

class Output {
public:
  ~Output() = default;

  std::string &buffer() { return m_buffer; }

  /// Writes what is buffered once enough has gathered; false once a write failed.
  bool maybeFlush() { return m_buffer.size() < s_chunk ? !m_failed : flush(false); }

  bool flush(bool final) {
    if (!m_failed && !m_buffer.empty()) {
      const std::size_t written = std::fwrite(m_buffer.data(), 1, m_buffer.size(), stdout);
      if (written != m_buffer.size()) {
        fail();
      }
      m_buffer.clear();
    }
    if (final && !m_failed && (std::fflush(stdout) != 0 || std::ferror(stdout) != 0)) {
      fail();
    }
    return !m_failed;
  }

  bool failed() const { return m_failed; }
  int error() const { return m_errno; }

private:
  void fail() {
    m_failed = true;
    m_errno = errno;
  }

  static constexpr std::size_t s_chunk = 1 << 16;
  std::string m_buffer;
  bool m_failed = false;
  int m_errno = 0;
};

// ---------------------------------------------------------------------------------------------
// Prefix bindings from the command line.

class CommandLinePrefixResolver : public PrefixResolver {
public:
  explicit CommandLinePrefixResolver(MemoryManager &manager) : m_manager(manager), m_uri(manager) {}

  void bind(const KestroDOMString &prefix, const KestroDOMString &uri) {
    for (auto &binding : m_bindings) {
      if (KestroDOMString::equals(*binding.first, prefix)) {
        *binding.second = uri;
        return;
      }
    }
    m_bindings.emplace_back(std::make_unique<KestroDOMString>(prefix, m_manager),
                            std::make_unique<KestroDOMString>(uri, m_manager));
  }

  const KestroDOMString *getNamespaceForPrefix(const KestroDOMString &prefix) const override {
    for (const auto &binding : m_bindings) {
      if (KestroDOMString::equals(*binding.first, prefix)) {
        return binding.second.get();
      }
    }
    if (KestroDOMString::equals(prefix, DOMServices::s_XMLString)) {
      return &DOMServices::s_XMLNamespaceURI;
    }
    return nullptr;
  }

  const KestroDOMString &getURI() const override { return m_uri; }

private:
  MemoryManager &m_manager;
  KestroDOMString m_uri;
  std::vector<std::pair<std::unique_ptr<KestroDOMString>, std::unique_ptr<KestroDOMString>>>
      m_bindings;
};

// The library's construction context also prints problems to standard error; here the
// program prints each error once, itself.
class QuietConstructionContext : public XPathConstructionContextDefault {
public:
  explicit QuietConstructionContext(MemoryManager &manager)
      : XPathConstructionContextDefault(manager) {}

  void problem(eSource, eClassification classification, const KestroDOMString &message,
               const KestroNode *) override {
    if (classification == eERROR) {
      throw XPathParserException(message, getMemoryManager());
    }
  }
  void problem(eSource, eClassification classification, const KestroDOMString &message,
               const Locator *locator, const KestroNode *) override {
    if (classification == eERROR) {
      throw XPathParserException(message, getMemoryManager(), locator);
    }
  }
};

// Parse problems end the parse; the program reports the exception once.
class ParseErrorHandler : public tovra::ErrorHandler {
public:
  void warning(const tovra::SAXParseException &) override {}
  void error(const tovra::SAXParseException &exception) override {
    throw tovra::SAXParseException(exception);
  }
  void fatalError(const tovra::SAXParseException &exception) override {
    throw tovra::SAXParseException(exception);
  }
  void resetErrors() override {}
};

// A local file named by bytes that are not UTF-8: the name is opened as the bytes given
// (file names are bytes), and its printable form serves as the system identifier.
class ByteNamedFileInputSource : public tovra::InputSource {
public:
  ByteNamedFileInputSource(const std::string &name, const KestroDOMString &systemId,
                           MemoryManager &manager)
      : tovra::InputSource(systemId.c_str(), &manager), m_name(name) {}

  tovra::BinInputStream *makeStream() const override {
    auto *stream =
        new (getMemoryManager()) tovra::BinFileInputStream(m_name.c_str(), getMemoryManager());
    if (!stream->getIsOpen()) {
      delete stream;
      const std::string message = "could not open file '" + printable(m_name) + "'";
      throw tovra::IOException(__FILE__, __LINE__, tovra::XMLExcepts::File_CouldNotOpenFile,
                               message.c_str(), getMemoryManager());
    }
    return stream;
  }

private:
  std::string m_name;
};

// ---------------------------------------------------------------------------------------------

struct Options {
  std::vector<std::pair<std::string, std::string>> bindings;
  std::string expression;
  std::string file;
  bool serialize = false;
  cli::SerializeOptions output; // its encoding is filled from `encoding` once the library runs
  std::string encoding;
  bool noExternal = false;
};

// The value of "--name VALUE" or "--name=VALUE"; false when it is missing.
bool optionValue(int argc, char **argv, int &i, const std::string &name, std::string &value) {
  const std::string argument = argv[i];
  if (argument.size() > name.size() && argument.compare(0, name.size() + 1, name + "=") == 0) {
    value = argument.substr(name.size() + 1);
    return true;
  }
  if (i + 1 >= argc)
    return false;
  value = argv[++i];
  return true;
}

// 0 to run, -1 after printing help, otherwise an exit code.
int parseArguments(int argc, char **argv, Options &options) {
  std::vector<std::string> positional;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (!optionsEnded && (argument == "-h" || argument == "--help")) {
      std::fputs(s_usage, stdout);
      return std::fflush(stdout) == 0 ? -1 : eExitWriteError;
    }
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && argument.compare(0, 8, "--method") == 0 &&
        (argument.size() == 8 || argument[8] == '=')) {
      std::string method;
      if (!optionValue(argc, argv, i, "--method", method)) {
        printError("option --method needs an argument: xml, html or text");
        return eExitUsage;
      }
      if (method == "xml") {
        options.output.method = cli::OutputMethod::XML;
      } else if (method == "html") {
        options.output.method = cli::OutputMethod::HTML;
      } else if (method == "text") {
        options.output.method = cli::OutputMethod::Text;
      } else {
        printError("unknown output method '" + method + "' (xml, html or text)");
        return eExitUsage;
      }
      options.serialize = true;
      continue;
    }
    if (!optionsEnded && argument.compare(0, 10, "--encoding") == 0 &&
        (argument.size() == 10 || argument[10] == '=')) {
      if (!optionValue(argc, argv, i, "--encoding", options.encoding) || options.encoding.empty()) {
        printError("option --encoding needs an encoding name");
        return eExitUsage;
      }
      continue;
    }
    if (!optionsEnded && argument == "--no-external") {
      options.noExternal = true;
      continue;
    }
    if (!optionsEnded && argument == "--indent") {
      options.output.indent = true;
      continue;
    }
    if (!optionsEnded && argument.compare(0, 2, "-n") == 0) {
      std::string binding;
      if (argument.size() > 2) {
        binding = argument.substr(2);
      } else if (i + 1 < argc) {
        binding = argv[++i];
      } else {
        printError("option -n needs an argument prefix=uri");
        return eExitUsage;
      }
      const std::size_t equals = binding.find('=');
      if (equals == std::string::npos || equals == 0) {
        printError("option -n needs an argument prefix=uri, not '" + binding + "'");
        return eExitUsage;
      }
      options.bindings.emplace_back(binding.substr(0, equals), binding.substr(equals + 1));
      continue;
    }
    // "-1 div 0" and "-(x)" are expressions; a letter after the dash makes an option
    // ("--" ends the options, for an expression such as "-x").
    if (!optionsEnded && argument.size() > 1 && argument[0] == '-' &&
        (std::isalpha(static_cast<unsigned char>(argument[1])) || argument[1] == '-')) {
      printError("unknown option '" + argument + "'");
      std::fputs(s_usage, stderr);
      return eExitUsage;
    }
    positional.push_back(argument);
  }
  if (positional.size() != 2) {
    printError(positional.size() < 2 ? "an expression and a file are needed"
                                     : "too many arguments");
    std::fputs(s_usage, stderr);
    return eExitUsage;
  }
  if (!options.serialize && (!options.encoding.empty() || options.output.indent)) {
    printError("--encoding and --indent go with --method");
    return eExitUsage;
  }
  options.expression = positional[0];
  options.file = positional[1];
  return 0;
}

const char *kindOf(const KestroNode &node) {
  switch (node.getNodeType()) {
  case KestroNode::DOCUMENT_NODE:
  case KestroNode::DOCUMENT_FRAGMENT_NODE:
    return "root";
  case KestroNode::ELEMENT_NODE:
    return "element";
  case KestroNode::ATTRIBUTE_NODE:
    return DOMServices::isNamespaceDeclaration(static_cast<const KestroAttr &>(node)) ? "namespace"
                                                                                      : "attribute";
  case KestroNode::TEXT_NODE:
  case KestroNode::CDATA_SECTION_NODE:
    return "text";
  case KestroNode::COMMENT_NODE:
    return "comment";
  case KestroNode::PROCESSING_INSTRUCTION_NODE:
    return "processing-instruction";
  default:
    return "node";
  }
}

// What name() gives for the node: the QName of elements and attributes, the target of a
// processing instruction, the prefix of a namespace node, and nothing for the others.
void appendName(std::string &out, const KestroNode &node) {
  switch (node.getNodeType()) {
  case KestroNode::ELEMENT_NODE:
  case KestroNode::PROCESSING_INSTRUCTION_NODE:
    appendText(out, node.getNodeName(), true);
    break;
  case KestroNode::ATTRIBUTE_NODE: {
    const KestroDOMString &name = node.getNodeName();
    if (DOMServices::isNamespaceDeclaration(static_cast<const KestroAttr &>(node))) {
      // "xmlns" declares the default namespace, whose namespace node has no name.
      const KestroDOMString::size_type colon = 5;
      if (name.length() > colon) {
        appendText(out, name.c_str() + colon + 1, name.length() - colon - 1, true);
      }
    } else {
      appendText(out, name, true);
    }
    break;
  }
  default:
    break;
  }
}

int writeValue(const XObjectPtr &value, XPathExecutionContext &context, Output &output) {
  std::string &out = output.buffer();
  switch (value->getType()) {
  case XObject::eTypeBoolean:
    out.append(value->boolean(context) ? "boolean true\n" : "boolean false\n");
    break;
  case XObject::eTypeNumber:
    out.append("number ");
    appendText(out, value->str(context), false);
    out.push_back('\n');
    break;
  case XObject::eTypeString:
    out.append("string ");
    appendText(out, value->str(context), true);
    out.push_back('\n');
    break;
  case XObject::eTypeNodeSet: {
    MutableNodeRefList nodes(value->nodeset(), context.getMemoryManager());
    nodes.clearNulls();
    nodes.sortInDocOrder(context);
    const MutableNodeRefList::size_type count = nodes.getLength();
    out.append("node-set ");
    out.append(std::to_string(count));
    out.push_back('\n');
    KestroDOMString data(context.getMemoryManager());
    for (MutableNodeRefList::size_type i = 0; i < count; ++i) {
      const KestroNode &node = *nodes.item(i);
      out.append(kindOf(node));
      out.push_back('\t');
      appendName(out, node);
      out.push_back('\t');
      data.clear();
      DOMServices::getNodeData(node, context, data);
      appendText(out, data, true);
      out.push_back('\n');
      if (!output.maybeFlush()) {
        return eExitWriteError;
      }
    }
    break;
  }
  case XObject::eTypeUnknown:
    // Only a variable gives an unknown value here, and none is defined: an error, with
    // the value's own text ("The variable '...' is not defined.").
    printError(toUTF8(value->str(context)));
    return eExitXPathError;
  default:
    out.append("string ");
    appendText(out, value->str(context), true);
    out.push_back('\n');
    break;
  }
  return eExitSuccess;
}

// Writes the value through the chosen serializer to standard output.
int serializeValue(const XObjectPtr &value, XPathExecutionContext &context,
                   const Options &options) {
  MemoryManager &manager = context.getMemoryManager();
  cli::SerializeOptions output = options.output;
  try {
    const KestroDOMString encoding(options.encoding.c_str(), manager);
    output.encoding.assign(encoding.c_str(), encoding.length());
  } catch (const KestroDOMString::TranscodingError &) {
    printError("option --encoding: the name is not UTF-8 text");
    return eExitUsage;
  }
  try {
    if (value->getType() == XObject::eTypeNodeSet) {
      // Sorted into document order: reverse axes and unions come out as the document has them.
      XPathExecutionContext::GetCachedNodeList nodes(context);
      MutableNodeRefList &list = nodes.get();
      list.addNodes(value->nodeset());
      list.sortInDocOrder(context);
      const unsigned skipped = cli::serializeNodes(list, output, std::cout, manager);
      if (skipped != 0) {
        printError(std::to_string(skipped) +
                   " attribute or namespace node(s) cannot stand at the top of a result "
                   "document and were left out");
      }
    } else if (value->getType() == XObject::eTypeUnknown) {
      printError(toUTF8(value->str(context)));
      return eExitXPathError;
    } else {
      cli::serializeText(value->str(context), output, std::cout, manager);
    }
  } catch (const KestroOutputStream::UnsupportedEncodingException &exception) {
    printError(toUTF8(exception.getMessage()));
    return eExitUsage;
  } catch (const XSLException &exception) {
    printError(toUTF8(exception.getMessage()));
    return eExitWriteError;
  } catch (const tovra::SAXException &exception) {
    // The XML and HTML writers refuse a character that may not stand in the output (a
    // lone surrogate, a noncharacter, a control character XML 1.0 excludes) this way.
    printError(toUTF8(exception.getMessage()));
    return eExitWriteError;
  }
  std::cout.flush();
  if (!std::cout) {
    printError(std::string("cannot write to standard output: ") +
               std::strerror(errno != 0 ? errno : EIO));
    return eExitWriteError;
  }
  return eExitSuccess;
}

std::string describeParseError(const tovra::SAXParseException &exception, const std::string &file) {
  std::string text = file == "-" ? std::string("<stdin>") : printable(file);
  const tovra::XMLFileLoc line = exception.getLineNumber();
  const tovra::XMLFileLoc column = exception.getColumnNumber();
  const tovra::XMLFileLoc unknown = ~static_cast<tovra::XMLFileLoc>(0);
  if (line != 0 && line != unknown) {
    text += ":" + std::to_string(line);
    if (column != 0 && column != unknown) {
      text += ":" + std::to_string(column);
    }
  }
  return text + ": " + toUTF8(exception.getMessage());
}

int run(const Options &options) {
  MemoryManager &manager = KestroMemMgrs::getDefault();
  const XPathInit xpathInit(manager);
  const KestroSourceTreeInit sourceTreeInit(manager);
  const XMLSupportInit serializerInit(manager);

  CommandLinePrefixResolver resolver(manager);
  for (const auto &binding : options.bindings) {
    KestroDOMString prefix(manager);
    KestroDOMString uri(manager);
    try {
      prefix.assign(binding.first.c_str());
      uri.assign(binding.second.c_str());
    } catch (const KestroDOMString::TranscodingError &) {
      printError("option -n: '" + printable(binding.first + "=" + binding.second) +
                 "' is not UTF-8 text");
      return eExitUsage;
    }
    if (!KestroQName::isValidNCName(prefix)) {
      printError("option -n: '" + binding.first + "' is not a valid namespace prefix");
      return eExitUsage;
    }
    // Namespaces in XML reserve both names: xmlns is never bound, xml only to its own
    // namespace, and no other prefix to either of theirs.
    const bool isXml = KestroDOMString::equals(prefix, DOMServices::s_XMLString);
    if (KestroDOMString::equals(prefix, DOMServices::s_XMLNamespace) ||
        KestroDOMString::equals(uri, DOMServices::s_XMLNamespacePrefixURI) ||
        isXml != KestroDOMString::equals(uri, DOMServices::s_XMLNamespaceURI)) {
      printError("option -n: '" + binding.first + "=" + binding.second +
                 "' is not allowed: the prefixes xml and xmlns and their namespaces are "
                 "reserved");
      return eExitUsage;
    }
    resolver.bind(prefix, uri);
  }

  // Compile first: a bad expression is reported without reading the document.
  QuietConstructionContext constructionContext(manager);
  XPath xpath(manager);
  try {
    XPathProcessorImpl processor(manager);
    KestroDOMString expression(manager);
    try {
      expression.assign(options.expression.c_str());
    } catch (const KestroDOMString::TranscodingError &) {
      printError("the expression '" + printable(options.expression) + "' is not UTF-8 text");
      return eExitUsage;
    }
    processor.initXPath(xpath, constructionContext, expression, resolver);
  } catch (const XSLException &exception) {
    printError(toUTF8(exception.getMessage()));
    return eExitXPathError;
  }

  KestroSourceTreeDOMSupport domSupport;
  KestroSourceTreeParserLiaison liaison(domSupport, manager);
  domSupport.setParserLiaison(&liaison);
  liaison.setLoadExternalEntities(!options.noExternal);
  ParseErrorHandler errorHandler;
  liaison.setErrorHandler(&errorHandler);

  KestroDocument *document = nullptr;
  try {
    KestroDOMString identifier(manager);
    bool nameIsText = true;
    try {
      identifier.assign(options.file.c_str());
    } catch (const KestroDOMString::TranscodingError &) {
      nameIsText = false;
      identifier.assign(printable(options.file).c_str());
    }
    if (options.file == "-") {
      const tovra::StdInInputSource input(&manager);
      document = liaison.parseXMLStream(input, identifier);
    } else if (nameIsText) {
      const tovra::LocalFileInputSource input(identifier.c_str(), &manager);
      document = liaison.parseXMLStream(input, identifier);
    } else {
      const ByteNamedFileInputSource input(options.file, identifier, manager);
      document = liaison.parseXMLStream(input, identifier);
    }
  } catch (const tovra::SAXParseException &exception) {
    printError(describeParseError(exception, options.file));
    return eExitDocumentError;
  } catch (const tovra::SAXException &exception) {
    printError(printable(options.file) + ": " + toUTF8(exception.getMessage()));
    return eExitDocumentError;
  } catch (const tovra::OutOfMemoryException &) {
    throw;
  } catch (const tovra::XMLException &exception) {
    printError(printable(options.file) + ": " + toUTF8(exception.getMessage()));
    return eExitDocumentError;
  } catch (const XSLException &exception) {
    printError(printable(options.file) + ": " + toUTF8(exception.getMessage()));
    return eExitDocumentError;
  }

  XPathEnvSupportDefault envSupport(manager);
  XObjectFactoryDefault factory(manager);
  XPathExecutionContextDefault context(envSupport, domSupport, factory);
  Output output;
  int status = eExitSuccess;
  try {
    const XObjectPtr value = xpath.execute(document, resolver, context);
    if (options.serialize) {
      return serializeValue(value, context, options);
    }
    status = writeValue(value, context, output);
  } catch (const XSLException &exception) {
    printError(toUTF8(exception.getMessage()));
    return eExitXPathError;
  }
  if (status == eExitSuccess || status == eExitWriteError) {
    if (!output.flush(true) || status == eExitWriteError) {
      printError(std::string("cannot write to standard output: ") +
                 std::strerror(output.error() != 0 ? output.error() : EIO));
      return eExitWriteError;
    }
  }
#ifdef NDEBUG
  // Everything is written and flushed. Taking the document apart node by node costs
  // about as much as a tenth of the parse; the operating system frees it at once. Builds
  // with checks tear down normally, so leak checkers still see every allocation.
  if (status == eExitSuccess) {
    std::fflush(stderr);
    std::_Exit(status);
  }
#endif
  return status;
}

} // namespace

int main(int argc, char **argv) {
  // A closed pipe must show as a failed write, not as a silent death or a success.
  std::signal(SIGPIPE, SIG_IGN);

  Options options;
  const int parsed = parseArguments(argc, argv, options);
  if (parsed == -1) {
    return eExitSuccess;
  }
  if (parsed != 0) {
    return parsed;
  }

  try {
    tovra::XMLPlatformUtils::Initialize();
  } catch (...) {
    printError("cannot initialise the XML parser");
    return eExitDocumentError;
  }
  int status;
  try {
    status = run(options);
  } catch (const std::bad_alloc &) {
    printError("out of memory");
    status = eExitXPathError;
  } catch (const tovra::OutOfMemoryException &) {
    printError("out of memory");
    status = eExitXPathError;
  } catch (const XSLException &exception) {
    printError(toUTF8(exception.getMessage()));
    status = eExitXPathError;
  } catch (const std::exception &exception) {
    printError(exception.what());
    status = eExitXPathError;
  }
  tovra::XMLPlatformUtils::Terminate();
  return status;
}
