// A host can keep every parser from reading anything outside the document: no
// external DTD subset, no external entity, no resolver asked. The default reads them.
#include "SaxTestSupport.hpp"

#include "tovra/dom/DOMDocument.hpp"
#include "tovra/dom/DOMElement.hpp"
#include "tovra/parsers/SAX2XMLReaderImpl.hpp"
#include "tovra/parsers/SAXParser.hpp"
#include "tovra/parsers/TovraDOMParser.hpp"
#include "tovra/sax/AttributeList.hpp"
#include "tovra/sax/DocumentHandler.hpp"
#include "tovra/sax/EntityResolver.hpp"
#include "tovra/util/XMLUni.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace tovra;
using saxtest::EventLog;

namespace {

std::string dataPath(const char *name) {
  return std::string(KESTRO_TEST_DATA) + "/tovra/sax/" + name;
}

// Counts its questions and answers none, so the parser falls back to local files.
struct CountingResolver : EntityResolver {
  // Stays at 0 when the parser never consults the resolver, which is how the tests tell "refused
  // up front" from "asked, then refused".
  int asked = 0;
  InputSource *resolveEntity(const XMLCh *const, const XMLCh *const) override {
    ++asked;
    return nullptr;
  }
};

// Common result shape that lets one set of tests judge three parser interfaces. After a failure,
// text holds just the message: collected characters are copied in only once parse() has returned
// normally.
struct Outcome {
  std::string text;  // character data of the document, or the fatal error's message
  bool failed = false;
  int asked = 0;
};

// One parse of `xml` (as if it were a file beside the test data) with the setting.
using Parser = std::function<Outcome(const std::string &xml, bool load)>;

Outcome withSax2(const std::string &xml, bool load) {
  SAX2XMLReaderImpl reader;
  // Checked before anything is set, so this pins the default to on; the check after setFeature
  // then proves that the new value is stored.
  EXPECT_TRUE(reader.getFeature(XMLUni::fgTovraLoadExternalEntities));
  reader.setFeature(XMLUni::fgTovraLoadExternalEntities, load);
  EXPECT_EQ(load, reader.getFeature(XMLUni::fgTovraLoadExternalEntities));
  struct Text : DefaultHandler {
    std::string text;
    void characters(const XMLCh *const c, const XMLSize_t n) override {
      text += saxtest::utf8(c, n);
    }
    // Attribute values go into the same string behind an "@", so a default supplied by a DTD
    // becomes visible. With d="dflt" and content t the result is "@dfltt"; without the DTD it is
    // "t".
    void startElement(const XMLCh *const, const XMLCh *const, const XMLCh *const,
                      const Attributes &a) override {
      for (XMLSize_t i = 0; i < a.getLength(); ++i) {
        text += "@" + saxtest::utf8(a.getValue(i));
      }
    }
  } handler;
  CountingResolver resolver;
  reader.setContentHandler(&handler);
  reader.setEntityResolver(&resolver);
  // The bytes come from memory. The id gives the relative names 'ext.ent' and 'ext.dtd' a
  // directory to resolve against, so the loading case can find them on disk.
  const std::string id = dataPath("inline.xml");
  auto src = saxtest::memSource(xml, id.c_str());
  Outcome out;
  try {
    reader.parse(src);
    out.text = handler.text;
  } catch (const SAXParseException &e) {
    out.failed = true;
    out.text = saxtest::utf8(e.getMessage());
  }
  out.asked = resolver.asked;
  return out;
}

Outcome withSax1(const std::string &xml, bool load) {
  SAXParser parser;
  EXPECT_TRUE(parser.getLoadExternalEntities());
  parser.setLoadExternalEntities(load);
  // Written against the SAX1 interface itself, so callbacks that add nothing to the text are
  // spelled out as empty. Text follows the same "@value" and character format as in withSax2,
  // because the tests compare both with the same literals.
  struct Text : DocumentHandler {
    std::string text;
    void characters(const XMLCh *const c, const XMLSize_t n) override {
      text += saxtest::utf8(c, n);
    }
    void endDocument() override {}
    void endElement(const XMLCh *const) override {}
    void ignorableWhitespace(const XMLCh *const, const XMLSize_t) override {}
    void processingInstruction(const XMLCh *const, const XMLCh *const) override {}
    void resetDocument() override {}
    void setDocumentLocator(const Locator *const) override {}
    void startDocument() override {}
    void startElement(const XMLCh *const, AttributeList &a) override {
      for (XMLSize_t i = 0; i < a.getLength(); ++i) {
        text += "@" + saxtest::utf8(a.getValue(i));
      }
    }
  } handler;
  CountingResolver resolver;
  parser.setDocumentHandler(&handler);
  parser.setEntityResolver(&resolver);
  const std::string id = dataPath("inline.xml");
  auto src = saxtest::memSource(xml, id.c_str());
  Outcome out;
  try {
    parser.parse(src);
    out.text = handler.text;
  } catch (const SAXParseException &e) {
    out.failed = true;
    out.text = saxtest::utf8(e.getMessage());
  }
  out.asked = resolver.asked;
  return out;
}

// There are no callbacks here: the text is read from the finished tree, so the document must be
// parsed to the end before anything is collected.
Outcome withDom(const std::string &xml, bool load) {
  TovraDOMParser parser;
  EXPECT_TRUE(parser.getLoadExternalEntities());
  parser.setLoadExternalEntities(load);
  CountingResolver resolver;
  parser.setEntityResolver(&resolver);
  const std::string id = dataPath("inline.xml");
  auto src = saxtest::memSource(xml, id.c_str());
  Outcome out;
  try {
    parser.parse(src);
    const DOMElement *root = parser.getDocument()->getDocumentElement();
    for (const XMLCh *name : {u"d"}) {
      // Without this test a missing d would still add a bare "@", and the case with loading off
      // expects exactly "t".
      if (root->hasAttribute(name)) {
        out.text += "@" + saxtest::utf8(root->getAttribute(name));
      }
    }
    // Text content includes that of descendants, so characters inside an element brought in by an
    // entity count too.
    out.text += saxtest::utf8(root->getTextContent());
  } catch (const SAXParseException &e) {
    out.failed = true;
    out.text = saxtest::utf8(e.getMessage());
  }
  out.asked = resolver.asked;
  return out;
}

struct Kind {
  const char *name;
  Parser parse;
};

// googletest finds this by argument lookup and prints the short name for a parameter.
void PrintTo(const Kind &kind, std::ostream *out) { *out << kind.name; }

class ExternalLoading : public ::testing::TestWithParam<Kind> {};

TEST_P(ExternalLoading, ExternalGeneralEntity) {
  const std::string xml = "<!DOCTYPE a [<!ENTITY e SYSTEM 'ext.ent'>]><a>[&e;]</a>";
  const Outcome on = GetParam().parse(xml, true);
  EXPECT_FALSE(on.failed) << on.text;
  // ext.ent holds <x>ext</x>. The tags add no text, so the brackets from the document close
  // directly around "ext".
  EXPECT_EQ("[ext]", on.text);
  EXPECT_EQ(1, on.asked);

  const Outcome off = GetParam().parse(xml, false);
  // A refused reference in content is a fatal error rather than a silent gap. The message has to
  // name the entity's file and say that loading is switched off, so a host can see the cause.
  EXPECT_TRUE(off.failed);
  EXPECT_NE(std::string::npos, off.text.find("ext.ent")) << off.text;
  EXPECT_NE(std::string::npos, off.text.find("switched off")) << off.text;
  EXPECT_EQ(0, off.asked);
}

TEST_P(ExternalLoading, ExternalDtdSubsetIsNotRead) {
  // ext.dtd gives element a the default d="dflt".
  const std::string xml = "<!DOCTYPE a SYSTEM 'ext.dtd'><a>t</a>";
  const Outcome on = GetParam().parse(xml, true);
  // Only the first five characters are compared: the content t follows the attribute value.
  EXPECT_EQ("@dflt", on.text.substr(0, 5)) << on.text;
  const Outcome off = GetParam().parse(xml, false);
  // Unlike a refused entity, a skipped external subset is no error. The document parses, merely
  // without the default for d.
  EXPECT_FALSE(off.failed) << off.text;
  EXPECT_EQ("t", off.text);
  EXPECT_EQ(0, off.asked);
}

TEST_P(ExternalLoading, ExternalParameterEntity) {
  const std::string xml = "<!DOCTYPE a [<!ENTITY % p SYSTEM 'ext.dtd'>%p;]><a>t</a>";
  const Outcome on = GetParam().parse(xml, true);
  EXPECT_FALSE(on.failed) << on.text;
  const Outcome off = GetParam().parse(xml, false);
  // The same ext.dtd that is quietly skipped as an external subset is fatal when pulled in through
  // %p;, since the document refers to it explicitly.
  EXPECT_TRUE(off.failed);
  EXPECT_NE(std::string::npos, off.text.find("switched off")) << off.text;
  EXPECT_EQ(0, off.asked);
}

INSTANTIATE_TEST_SUITE_P(Parsers, ExternalLoading,
                         ::testing::Values(Kind{"SAX2", withSax2}, Kind{"SAX1", withSax1},
                                           Kind{"DOM", withDom}),
                         [](const ::testing::TestParamInfo<Kind> &info) {
                           // Becomes part of the test's name, where googletest accepts just
                           // letters, digits and underscores.
                           return std::string(info.param.name);
                         });

} // namespace
