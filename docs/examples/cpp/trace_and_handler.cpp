// A C++ host of Kestro: runs one transform through KestroTransformer, watches it
// with a trace listener of its own, and receives the result as events through a
// result-event handler of its own instead of serialized text.
//
// Build against an installed Kestro, for example:
//   c++ -std=c++17 trace_and_handler.cpp $(pkg-config --cflags --libs kestro)
#include "kestro/api/KestroTransformer.hpp"
#include "kestro/engine/GenerateEvent.hpp"
#include "kestro/engine/SelectionEvent.hpp"
#include "kestro/engine/TraceListener.hpp"
#include "kestro/engine/TracerEvent.hpp"
#include "kestro/engine/XSLTInputSource.hpp"
#include "kestro/engine/XSLTResultTarget.hpp"
#include "kestro/serializer/FormatterListener.hpp"
#include "kestro/stylesheet/ElemTemplateElement.hpp"
#include "kestro/xpath/NodeRefListBase.hpp"
#include "kestro/xpath/XObject.hpp"
#include "tovra/sax/AttributeList.hpp"
#include "tovra/util/PlatformUtils.hpp"

#include <iostream>
#include <sstream>
#include <string>

namespace {

// UTF-16 units, as the library hands them out, to UTF-8 for printing.
std::string utf8(const char16_t *units, std::size_t length) {
  // Works one code point at a time. A unit that is not joined with its successor is encoded as it
  // stands, so a single unit gives one to three bytes and a joined pair gives four.
  std::string out;
  for (std::size_t i = 0; i < length; ++i) {
    char32_t c = units[i];
    // A high surrogate takes the next unit with it, and the pre-increment keeps the loop from
    // visiting that unit again. For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    // The test on i + 1 keeps the read inside length; a high surrogate in the last place falls to
    // the three-byte branch.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < length) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      // Two bytes carry 5 + 6 bits: U+00E9 becomes C3 A9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // Three bytes carry 4 + 6 + 6 bits: U+20AC becomes E2 82 AC.
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      // Only joined pairs get here, since a single unit is below 0x10000. U+1F600 becomes F0 9F 98
      // 80.
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// For zero-terminated text: the length is found by scanning, so the pointer must not be null.
std::string utf8(const char16_t *units) {
  return utf8(units, std::char_traits<char16_t>::length(units));
}

std::string utf8(const kestro::KestroDOMString &text) { return utf8(text.c_str(), text.length()); }

// Counts the instructions that run and prints every expression with what it chose.
class ExpressionWatcher : public kestro::TraceListener {
public:
  void trace(const kestro::TracerEvent &) override { ++m_instructions; }

  // The event's type decides which member holds the outcome: m_boolean for eBoolean, m_selection
  // for eValue. For other types the line ends after the arrow, and neither member is read.
  void selected(const kestro::SelectionEvent &event) override {
    std::cout << "  " << utf8(event.m_styleNode.getElementName()) << ' '
              << utf8(event.m_attributeName) << "=\"" << utf8(event.m_xpathExpression) << "\" -> ";
    if (event.m_type == kestro::SelectionEvent::eBoolean) {
      std::cout << (event.m_boolean ? "true" : "false");
    } else if (event.m_type == kestro::SelectionEvent::eValue) {
      const kestro::XObject &value = *event.m_selection;
      // A node set is shown by its size because its string value would be that of its first node
      // alone. The select on orders/order matches two of the three orders here.
      if (value.getType() == kestro::XObject::eTypeNodeSet) {
        std::cout << value.nodeset().getLength() << " nodes";
      } else {
        std::cout << '\'' << utf8(value.str()) << '\'';
      }
    }
    std::cout << '\n';
  }

  void generated(const kestro::GenerateEvent &) override { ++m_resultEvents; }

  int instructions() const { return m_instructions; }
  int resultEvents() const { return m_resultEvents; }

private:
  // Both counters run for the life of the watcher and are not reset, so the totals that main
  // prints belong to one run only because it makes one transform with this watcher.
  int m_instructions = 0;
  int m_resultEvents = 0;
};

// Receives the result as events and prints it as an indented outline.
class OutlineHandler : public kestro::FormatterListener {
public:
  OutlineHandler() : FormatterListener(OUTPUT_METHOD_NONE) {}

  void startDocument() override { std::cout << "result:\n"; }
  void endDocument() override { std::cout << "end of result\n"; }
  // The name is printed at the current depth and the depth raised afterwards, so attributes share
  // the element's line while its content lands two columns further in.
  void startElement(const char16_t *const name, tovra::AttributeList &attributes) override {
    std::cout << indent() << utf8(name);
    for (tovra::XMLSize_t i = 0; i < attributes.getLength(); ++i) {
      std::cout << ' ' << utf8(attributes.getName(i)) << '=' << utf8(attributes.getValue(i));
    }
    std::cout << '\n';
    ++m_depth;
  }
  // Prints nothing, but has to undo the step made in startElement, or later siblings would drift
  // to the right.
  void endElement(const char16_t *const) override { --m_depth; }
  // The text comes with a length and is converted by it, so no terminating zero is needed. Raw
  // text and CDATA are sent through here as well and look the same in the outline.
  void characters(const char16_t *const chars, const size_type length) override {
    std::cout << indent() << '"' << utf8(chars, length) << "\"\n";
  }
  void charactersRaw(const char16_t *const chars, const size_type length) override {
    characters(chars, length);
  }
  void cdata(const char16_t *const chars, const size_type length) override {
    characters(chars, length);
  }
  void ignorableWhitespace(const char16_t *const, const size_type) override {}
  void comment(const char16_t *const data) override {
    std::cout << indent() << "comment " << utf8(data) << '\n';
  }
  void processingInstruction(const char16_t *const target, const char16_t *const data) override {
    std::cout << indent() << "pi " << utf8(target) << ' ' << utf8(data) << '\n';
  }
  void entityReference(const char16_t *const name) override {
    std::cout << indent() << '&' << utf8(name) << ";\n";
  }
  void resetDocument() override {}
  void setDocumentLocator(const tovra::Locator *const) override {}

private:
  // The extra 2 sets the outermost element in from the "result:" line: menu at depth 0 gets 2
  // spaces, dish 4 and the text inside dish 6.
  std::string indent() const { return std::string(2 * m_depth + 2, ' '); }
  int m_depth = 0;
};

// With the source below, menu receives a dish for soup and one for bread, their texts "soup!" and
// "bread!". Only bread, with 3 > 2, is followed by the comment; tea, with qty 0, fails the select.
const char s_stylesheet[] =
    "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
    "<xsl:template match='/'>"
    "<menu><xsl:apply-templates select='orders/order[@qty &gt; 0]'/></menu>"
    "</xsl:template>"
    "<xsl:template match='order'>"
    "<dish qty='{@qty}'><xsl:value-of select='concat(@dish, \"!\")'/></dish>"
    "<xsl:if test='@qty &gt; 2'><xsl:comment>a big order</xsl:comment></xsl:if>"
    "</xsl:template>"
    "</xsl:stylesheet>";

const char s_source[] = "<orders><order dish='soup' qty='1'/><order dish='tea' qty='0'/>"
                        "<order dish='bread' qty='3'/></orders>";

} // namespace

int main() {
  using kestro::KestroTransformer;
  // The parser layer first, then the library; shut down in the reverse order.
  tovra::XMLPlatformUtils::Initialize();
  KestroTransformer::initialize();
  // A failure is noted here instead of returned at once, so that both layers are still shut down.
  int status = 0;
  {
    // The inner block ends the life of the transformer and all that it uses before terminate()
    // runs.
    KestroTransformer transformer;
    ExpressionWatcher watcher;
    // The transformer is given the watcher's address. The watcher, declared later, is destroyed
    // first, hence the removal at the end of the block.
    transformer.addTraceListener(&watcher);

    std::istringstream stylesheet(s_stylesheet);
    std::istringstream source(s_source);
    OutlineHandler handler;
    std::cout << "expressions:\n";
    // The source goes first and the stylesheet second. Both have the same type, so the compiler
    // would not notice a swap.
    const int code = transformer.transform(kestro::XSLTInputSource(&source),
                                           kestro::XSLTInputSource(&stylesheet),
                                           kestro::XSLTResultTarget(handler));
    if (code != 0) {
      std::cerr << "transform failed (" << code << "): " << transformer.getLastError() << '\n';
      status = 1;
    } else {
      std::cout << watcher.instructions() << " instructions ran, " << watcher.resultEvents()
                << " result events\n";
    }
    transformer.removeTraceListener(&watcher);
  }
  KestroTransformer::terminate();
  tovra::XMLPlatformUtils::Terminate();
  return status;
}
