// External entities and DTDs: host resolvers first, then local files, never the
// network.
#include "SaxTestSupport.hpp"

#include "tovra/framework/XMLEntityResolver.hpp"
#include "tovra/framework/XMLResourceIdentifier.hpp"
#include "tovra/parsers/SAX2XMLReaderImpl.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace tovra;
using saxtest::EventLog;

namespace {

// Checks where the reader gets external DTDs and entities from, and which resolver it asks.
// TableResolver stands in for a host: it records each question and either hands back a source from
// memory or returns null, which leaves the reader to its own lookup. The tests then compare the
// questions asked, the events logged and the exceptions thrown. Local paths and file URLs are
// opened without help from a resolver, while http URLs must end in a fatal error.
std::string dataPath(const char *name) {
  return std::string(KESTRO_TEST_DATA) + "/tovra/sax/" + name;
}

// Answers from a table by system id; records every question.
struct TableResolver : EntityResolver {
  // Keyed by the system id exactly as the reader passes it, so an entry for a relative reference
  // needs the absolute form.
  std::map<std::string, std::string> answers;
  // One "publicId|systemId" entry for each call, in call order, with (null) for a missing public
  // id. Questions without an answer are recorded too.
  std::vector<std::string> asked;
  InputSource *resolveEntity(const XMLCh *const publicId, const XMLCh *const systemId) override {
    const std::string sys = saxtest::utf8(systemId);
    asked.push_back(saxtest::utf8(publicId) + "|" + sys);
    auto it = answers.find(sys);
    if (it == answers.end()) {
      // Null means no answer, not an error: the reader goes on with its default handling.
      return nullptr;
    }
    auto *mm = XMLPlatformUtils::fgMemoryManager;
    // The extra byte keeps the request above zero for an empty answer; the length given to the
    // source below does not include it.
    auto *copy = static_cast<XMLByte *>(mm->allocate(it->second.size() + 1));
    std::copy(it->second.begin(), it->second.end(), copy);
    // Passing true hands the buffer to the source, which needs the memory manager that allocated
    // it in order to free it. Nothing here deletes the source itself.
    return new MemBufInputSource(copy, it->second.size(), systemId, true, mm);
  }
};

TEST(SaxResolver, AskedWithResolvedSystemIdsForDtdAndEntities) {
  TableResolver resolver;
  resolver.answers["http://example.invalid/dtd/d.dtd"] =
      "<!ENTITY e SYSTEM 'e.xml'><!ATTLIST r k CDATA 'kv'>";
  resolver.answers["http://example.invalid/dtd/e.xml"] = "<in>side</in>";
  SAX2XMLReaderImpl reader;
  EventLog log;
  reader.setContentHandler(&log);
  reader.setErrorHandler(&log);
  reader.setEntityResolver(&resolver);
  auto src = saxtest::memSource(
      "<!DOCTYPE r PUBLIC '-//T//D' 'http://example.invalid/dtd/d.dtd'><r>&e;</r>", "m.xml");
  reader.parse(src);
  EXPECT_EQ("startDocument\n"
            "start r {}r @k{}k:CDATA=\"kv\"\n"
            "start in {}in\n"
            "chars \"side\"\n"
            "end in\n"
            "end r\n"
            "endDocument\n",
            log.log);
  ASSERT_EQ(2u, resolver.asked.size());
  EXPECT_EQ("-//T//D|http://example.invalid/dtd/d.dtd", resolver.asked[0]);
  EXPECT_EQ("(null)|http://example.invalid/dtd/e.xml", resolver.asked[1]);
}

// One document names an http DTD, the other an http entity. In both the resolver must be asked
// exactly once and its null answer must lead to a failure, not to a connection.
TEST(SaxResolver, NetworkUrlsAreNotOpenedWithoutAResolver) {
  for (const char *doc : {"doc-http-dtd.xml", "doc-http-ent.xml"}) {
    SAX2XMLReaderImpl reader;
    EventLog log;
    reader.setErrorHandler(&log);
    TableResolver resolver; // knows nothing: the layer must refuse by itself
    reader.setEntityResolver(&resolver);
    try {
      reader.parse(dataPath(doc).c_str());
      FAIL() << doc << " parsed";
    } catch (const SAXParseException &e) {
      const std::string msg = saxtest::utf8(e.getMessage());
      EXPECT_NE(std::string::npos, msg.find("could not be loaded")) << msg;
      EXPECT_NE(std::string::npos, msg.find("http://example.invalid/")) << msg;
      // The error is placed in the document that holds the reference; the URL that failed appears
      // only in the message.
      EXPECT_EQ(dataPath(doc), saxtest::utf8(e.getSystemId()));
      EXPECT_GE(e.getLineNumber(), 1u);
    }
    ASSERT_EQ(1u, resolver.asked.size()) << doc;
    // A fatal error reaches the handler and is thrown as well, so both routes are checked.
    EXPECT_EQ(1u, log.fatals.size());
  }
}

TEST(SaxResolver, NetworkDocumentIsNotOpened) {
  SAX2XMLReaderImpl reader;
  EventLog log;
  reader.setErrorHandler(&log);
  try {
    reader.parse("http://127.0.0.1:9/doc.xml");
    FAIL() << "parsed";
  } catch (const SAXParseException &e) {
    // Here the URL is the document itself, so it is the system id of the error.
    EXPECT_EQ("http://127.0.0.1:9/doc.xml", saxtest::utf8(e.getSystemId()));
    EXPECT_NE(std::string::npos, saxtest::utf8(e.getMessage()).find("could not be loaded"));
  }
  EXPECT_EQ(1u, log.fatals.size());
  // A file: URL is opened.
  EventLog fileLog;
  reader.setContentHandler(&fileLog);
  reader.parse(("file://" + dataPath("ext.ent")).c_str());
  EXPECT_EQ("startDocument\nstart x {}x\nchars \"ext\"\nend x\nendDocument\n", fileLog.log);
}

TEST(SaxResolver, XmlEntityResolverGetsTheReferenceAsWrittenAndItsBase) {
  struct Recorder : XMLEntityResolver {
    std::vector<std::string> seen;
    InputSource *resolveEntity(XMLResourceIdentifier *id) override {
      seen.push_back(std::to_string(id->getResourceIdentifierType()) + "|" +
                     saxtest::utf8(id->getSystemId()) + "|" + saxtest::utf8(id->getBaseURI()) +
                     "|" + saxtest::utf8(id->getPublicId()));
      // A non-fatal check, so a missing locator is reported and the parse still continues.
      EXPECT_NE(nullptr, id->getLocator());
      return nullptr; // fall back to the local file
    }
  } recorder;
  SAX2XMLReaderImpl reader;
  EventLog log;
  reader.setContentHandler(&log);
  reader.setXMLEntityResolver(&recorder);
  reader.parse(dataPath("doc-ext.xml").c_str());
  ASSERT_EQ(2u, recorder.seen.size());
  const std::string ext = std::to_string(XMLResourceIdentifier::ExternalEntity);
  // The DTD is asked for as written, with the document as its base, whereas the entity below
  // arrives already resolved and with no base. Both carry the type ExternalEntity.
  EXPECT_EQ(ext + "|ext.dtd|" + dataPath("doc-ext.xml") + "|(null)", recorder.seen[0]);
  EXPECT_EQ(ext + "|" + dataPath("ext.ent") + "|(null)|(null)", recorder.seen[1]);
  EXPECT_NE(std::string::npos, log.log.find("chars \"ext\""));
}

// TableResolver has no answers and returns null for the DTD and for the entity. Even then the
// reader must go to the local files and not turn to the second resolver, although that one was set
// last.
TEST(SaxResolver, EntityResolverIsPreferredOverXmlEntityResolver) {
  struct Never : XMLEntityResolver {
    InputSource *resolveEntity(XMLResourceIdentifier *) override {
      ADD_FAILURE() << "XML entity resolver asked although an entity resolver is set";
      return nullptr;
    }
  } never;
  TableResolver resolver;
  SAX2XMLReaderImpl reader;
  reader.setEntityResolver(&resolver);
  reader.setXMLEntityResolver(&never);
  reader.parse(dataPath("doc-ext.xml").c_str());
  EXPECT_EQ(2u, resolver.asked.size());
}

// The exception must leave parse with its own type, not wrapped in a SAXParseException.
TEST(SaxResolver, ResolverExceptionPropagates) {
  struct Failing : EntityResolver {
    InputSource *resolveEntity(const XMLCh *const, const XMLCh *const) override {
      throw std::invalid_argument("resolver refused");
    }
  } failing;
  SAX2XMLReaderImpl reader;
  reader.setEntityResolver(&failing);
  EXPECT_THROW(reader.parse(dataPath("doc-ext.xml").c_str()), std::invalid_argument);
}

TEST(SaxResolver, MissingLocalEntityIsFatal) {
  SAX2XMLReaderImpl reader;
  EventLog log;
  reader.setErrorHandler(&log);
  // The missing file is named relative to the id given to the source, so the message must contain
  // /nonexistent/dir/no-such-file.ent.
  auto src = saxtest::memSource("<!DOCTYPE a [<!ENTITY m SYSTEM 'no-such-file.ent'>]><a>&m;</a>",
                                "/nonexistent/dir/m.xml");
  EXPECT_THROW(reader.parse(src), SAXParseException);
  ASSERT_FALSE(log.fatals.empty());
  EXPECT_NE(std::string::npos, log.fatals[0].find("/nonexistent/dir/no-such-file.ent"))
      << log.fatals[0];
}

} // namespace
