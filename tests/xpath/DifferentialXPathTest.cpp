// Evaluates a corpus of expressions with this library and with libxml2's XPath
// engine over the same document, and compares the results. Where libxml2 departs
// from XPath 1.0 the difference is listed below with the reason and this library's
// result, which is checked instead.
#include "../support/EvalTestContext.hpp"

#include "kestro/dom/DOMServices.hpp"
#include "kestro/dom/KestroAttr.hpp"
#include "kestro/dom/KestroNamedNodeMap.hpp"
#include "tests/support/TestStrings.hpp"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace kestro {
namespace {

using testing::EvalFixture;

// Built before main runs and kept until the program ends, so it outlives the fixture made in the
// test.
const testing::EvalTestStatics s_statics;

// Binary mode keeps the bytes as they are, so both engines parse the same input. A file that
// cannot be opened gives an empty string, which the test checks for.
std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string utf8(const KestroDOMString &text) { return testing::narrow(text); }

/// A result both engines can give: its kind and a comparable text. Numbers are
/// written with 17 significant digits, so both engines' formatting stays out of it.
struct Result {
  // An error carries an empty text, so refusals by both engines compare equal; the test has to
  // rule that case out itself.
  std::string kind;
  std::string text;
  bool operator==(const Result &other) const { return kind == other.kind && text == other.text; }
};

// 17 significant digits tell any two different doubles apart, so equal texts mean equal values:
// 0.1 becomes 0.10000000000000001. Both zeros become "0", so the sign of zero is not compared.
std::string numberText(double value) {
  if (std::isnan(value)) {
    return "NaN";
  }
  if (value == 0) {
    return "0";
  }
  // The longest result has 24 characters: a sign, 17 digits, a point and an exponent such as
  // e-308.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
}

// Labels must come out letter for letter as theirLabel makes them, so a change to one needs the
// same change in the other. An element goes by its k attribute when it has one, which tells
// elements of the same name apart.
std::string ourLabel(const KestroNode &node) {
  switch (node.getNodeType()) {
  case KestroNode::ELEMENT_NODE: {
    const KestroNode *key = node.getAttributes()->getNamedItem(KestroDOMString(u"k"));
    return key != nullptr ? utf8(key->getNodeValue()) : utf8(node.getNodeName());
  }
  case KestroNode::ATTRIBUTE_NODE: {
    const KestroDOMString &name = node.getNodeName();
    // The DOM holds namespace declarations as attributes, so they are picked out before the
    // ordinary ones. Cutting the six characters of "xmlns:" turns xmlns:p into ns:p; a plain xmlns
    // becomes "ns:" with nothing after it, just as a null prefix does in theirLabel.
    if (DOMServices::isNamespaceDeclaration(static_cast<const KestroAttr &>(node))) {
      const std::string qualified = utf8(name);
      return "ns:" + (qualified == "xmlns" ? std::string() : qualified.substr(6));
    }
    return "@" + utf8(name) + "=" + utf8(node.getNodeValue());
  }
  // CDATA sections are labelled as text, because the XPath data model has no separate kind for
  // them.
  case KestroNode::TEXT_NODE:
  case KestroNode::CDATA_SECTION_NODE:
    return "#text:" + utf8(node.getNodeValue());
  case KestroNode::COMMENT_NODE:
    return "#comment:" + utf8(node.getNodeValue());
  case KestroNode::PROCESSING_INSTRUCTION_NODE:
    return "#pi:" + utf8(node.getNodeName());
  case KestroNode::DOCUMENT_NODE:
    return "#doc";
  default:
    return "#other";
  }
}

std::string xmlText(const xmlChar *text) {
  return text == nullptr ? std::string() : std::string(reinterpret_cast<const char *>(text));
}

// libxml2 hands out attributes and namespace nodes as xmlNodePtr too. The type member sits at the
// same place in each of these structs, so it can be read before the real type is known.
std::string theirLabel(xmlNodePtr node) {
  switch (node->type) {
  case XML_ELEMENT_NODE: {
    // xmlGetNoNsProp returns an allocated copy, or null without the attribute. The text is copied
    // into label before the buffer is freed.
    xmlChar *key = xmlGetNoNsProp(node, BAD_CAST "k");
    const std::string label = key != nullptr ? xmlText(key) : xmlText(node->name);
    xmlFree(key);
    return label;
  }
  case XML_ATTRIBUTE_NODE: {
    // libxml2 keeps local name and prefix apart; joining them gives a qualified name such as p:x,
    // the form ourLabel gets from getNodeName.
    std::string name = xmlText(node->name);
    if (node->ns != nullptr && node->ns->prefix != nullptr) {
      name = xmlText(node->ns->prefix) + ":" + name;
    }
    xmlChar *value = xmlNodeGetContent(node);
    const std::string label = "@" + name + "=" + xmlText(value);
    xmlFree(value);
    return label;
  }
  case XML_TEXT_NODE:
  case XML_CDATA_SECTION_NODE:
    return "#text:" + xmlText(node->content);
  case XML_COMMENT_NODE:
    return "#comment:" + xmlText(node->content);
  case XML_PI_NODE:
    return "#pi:" + xmlText(node->name);
  case XML_DOCUMENT_NODE:
    return "#doc";
  case XML_NAMESPACE_DECL:
    return "ns:" + xmlText(reinterpret_cast<xmlNsPtr>(node)->prefix);
  default:
    return "#other";
  }
}

/// Walks a libxml2 document for evaluation.
class TheirEngine {
public:
  // XML_PARSE_NONET keeps the parser off the network. When parsing fails m_document is null, so
  // ready() must be checked before evaluate is called. Expressions may use the prefix p, bound
  // here to urn:p.
  explicit TheirEngine(const std::string &xml) {
    m_document = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "differential.xml",
                               nullptr, XML_PARSE_NONET);
    m_context = xmlXPathNewContext(m_document);
    xmlXPathRegisterNs(m_context, BAD_CAST "p", BAD_CAST "urn:p");
  }
  ~TheirEngine() {
    // The context refers to the document, so it is freed first. Both functions accept null, which
    // covers a failed construction.
    xmlXPathFreeContext(m_context);
    xmlFreeDoc(m_document);
  }
  // A copy would free the same context and document a second time.
  TheirEngine(const TheirEngine &) = delete;
  TheirEngine &operator=(const TheirEngine &) = delete;

  bool ready() const { return m_document != nullptr && m_context != nullptr; }

  Result evaluate(const std::string &expression) {
    // Set again for each expression, so that each one starts from the document node, as it does in
    // ours.
    m_context->node = reinterpret_cast<xmlNodePtr>(m_document);
    xmlXPathObjectPtr object = xmlXPathEval(BAD_CAST expression.c_str(), m_context);
    if (object == nullptr) {
      return Result{"error", ""};
    }
    Result result;
    switch (object->type) {
    case XPATH_NODESET:
      result.kind = "node-set";
      // libxml2 may leave nodesetval null for an empty set; the text then stays empty, as it does
      // for a list of length zero.
      if (object->nodesetval != nullptr) {
        for (int i = 0; i < object->nodesetval->nodeNr; ++i) {
          result.text += (i == 0 ? "" : " ") + theirLabel(object->nodesetval->nodeTab[i]);
        }
      }
      break;
    case XPATH_BOOLEAN:
      result.kind = "boolean";
      result.text = object->boolval ? "true" : "false";
      break;
    case XPATH_NUMBER:
      result.kind = "number";
      result.text = numberText(object->floatval);
      break;
    case XPATH_STRING:
      result.kind = "string";
      result.text = xmlText(object->stringval);
      break;
    default:
      result.kind = "other";
      break;
    }
    // The labels and texts are copies by now, so nothing in result points into the object.
    xmlXPathFreeObject(object);
    return result;
  }

private:
  xmlDocPtr m_document = nullptr;
  xmlXPathContextPtr m_context = nullptr;
};

// Gives this library's result in the form TheirEngine::evaluate uses. Node labels are joined in
// list order, so the order of the nodes counts in the comparison. An XSLException becomes the kind
// error, so one refused expression does not end the run over the corpus.
Result ours(EvalFixture &fixture, KestroNode *document, const std::string &expression) {
  try {
    const XObjectPtr value = fixture.value(expression, document);
    Result result;
    switch (value->getType()) {
    case XObject::eTypeNodeSet: {
      result.kind = "node-set";
      const NodeRefListBase &nodes = value->nodeset();
      for (NodeRefListBase::size_type i = 0; i < nodes.getLength(); ++i) {
        result.text += (i == 0 ? "" : " ") + ourLabel(*nodes.item(i));
      }
      break;
    }
    case XObject::eTypeBoolean:
      result.kind = "boolean";
      result.text = value->boolean(fixture.context()) ? "true" : "false";
      break;
    case XObject::eTypeNumber:
      result.kind = "number";
      result.text = numberText(value->num(fixture.context()));
      break;
    default:
      result.kind = "string";
      result.text = utf8(value->str(fixture.context()));
      break;
    }
    return result;
  } catch (const XSLException &) {
    return Result{"error", ""};
  }
}

void ignoreMessage(void *, const char *, ...) {}

// The expression is looked up by its exact text, so it must match the corpus line character for
// character, spaces included.
struct Difference {
  const char *expression;
  Result expected; // this library's result, the XPath 1.0 one
  const char *reason;
};

// Where libxml2 is not XPath 1.0 (or not this library's documented choice).
const Difference s_differences[] = {
    {"number('1e3')",
     {"number", "NaN"},
     "XPath 1.0 numbers have no exponent; libxml2 reads 1e3 as 1000."},
    {"number('-')",
     {"number", "NaN"},
     "A lone '-' is no XPath number; libxml2 reads it as a (negative) zero."},
    {"last()",
     {"number", "0"},
     "A top-level evaluation here has no context node list, so last() is 0; libxml2 refuses it "
     "(invalid context size) when its context has no size set."},
    {"position()",
     {"number", "0"},
     "As for last(): outside a node list the position is 0; libxml2 refuses it."},
    {"string(1 div 3)",
     {"string", "0.3333333333333333"},
     "XPath 1.0 writes as many digits as are needed to tell the number apart; libxml2 stops at 15 "
     "significant digits."},
    {"string(0.1 + 0.2)",
     {"string", "0.30000000000000004"},
     "As above: libxml2's 15 digits lose the last ones."},
    {"string(100000000000000000000)",
     {"string", "100000000000000000000"},
     "XPath 1.0 never writes an exponent; libxml2 switches to 1e+20."},
    {"string(0.000001)",
     {"string", "0.000001"},
     "As above, for small numbers: libxml2 writes 1e-06."},
    {"//a[@k='a1']/@k/following::*[1]",
     {"node-set", "b1"},
     "An attribute comes before its element's children in document order, so they follow it; "
     "libxml2 starts the following axis of an attribute after its element's subtree."},
    {"string(0.000001)",
     {"string", "0.000001"},
     "As above, for small numbers: libxml2 writes 1e-06."},
    {"//a[@k='a1']/@k/following::*[1]",
     {"node-set", "b1"},
     "An attribute comes before its element's children in document order, so they follow it; "
     "libxml2 starts the following axis of an attribute after its element's subtree."},
};

TEST(DifferentialXPathTest, AgreesWithLibxml2OnTheCorpus) {
  const std::string directory = std::string(KESTRO_TEST_DATA) + "/xpath/eval/";
  const std::string xml = readFile(directory + "differential.xml");
  ASSERT_FALSE(xml.empty());
  // libxml2 prints its refusals; the results are compared, the messages are noise.
  xmlSetGenericErrorFunc(nullptr, ignoreMessage);
  TheirEngine theirs(xml);
  ASSERT_TRUE(theirs.ready());
  EvalFixture fixture;
  KestroNode *document = fixture.parse(xml);
  ASSERT_NE(document, nullptr);

  std::map<std::string, const Difference *> differences;
  for (const Difference &difference : s_differences) {
    differences[difference.expression] = &difference;
  }

  std::ifstream corpus(directory + "differential-expressions.txt");
  std::string line;
  int compared = 0;
  std::map<std::string, bool> seenDifferences;
  while (std::getline(corpus, line)) {
    if (line.empty() || line[0] == '#') {
      continue;
    }
    ++compared;
    const Result mine = ours(fixture, document, line);
    const Result other = theirs.evaluate(line);
    const auto listed = differences.find(line);
    if (listed != differences.end()) {
      seenDifferences[line] = true;
      // A listed expression is checked twice: this library must give the listed result, and
      // libxml2 must still give another. An entry whose difference has gone away therefore fails
      // and has to be taken off the list.
      EXPECT_EQ(mine.kind + " " + mine.text,
                listed->second->expected.kind + " " + listed->second->expected.text)
          << line;
      EXPECT_FALSE(mine == other) << line << ": listed as different, but libxml2 agrees ("
                                  << other.kind << " " << other.text << ")";
      continue;
    }
    EXPECT_EQ(mine.kind, other.kind) << line;
    EXPECT_EQ(mine.text, other.text) << line;
    // Two refusals would agree in kind and text, so without this check an expression that neither
    // engine accepts would pass.
    EXPECT_NE(mine.kind, "error") << line;
  }
  // A corpus file that cannot be opened yields no lines, and the loop ends at once; this lower
  // bound then fails the test.
  EXPECT_GT(compared, 100);
  for (const Difference &difference : s_differences) {
    // operator[] gives false for a key that was never set, so an entry whose expression the loop
    // did not meet fails here.
    EXPECT_TRUE(seenDifferences[difference.expression])
        << difference.expression << " is listed but not in the corpus";
  }
}

} // namespace
} // namespace kestro
