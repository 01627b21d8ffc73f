// SAX2 parse throughput of the parser layer against libxml2's own SAX parser on the
// same bytes, in one run. Usage: bench-ParseThroughput [file] [rounds]
// The default file is the benchmark table written by
//   bench/xsltmark/make-db 100000 > /tmp/sax-db100000.xml
#include "tovra/framework/MemBufInputSource.hpp"
#include "tovra/parsers/SAX2XMLReaderImpl.hpp"
#include "tovra/sax2/Attributes.hpp"
#include "tovra/sax2/DefaultHandler.hpp"
#include "tovra/util/PlatformUtils.hpp"
#include "tovra/util/XMLUni.hpp"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Times libxml2 with near-empty callbacks against the parser layer with a counting handler, fed
// once from memory and once from the file. main loads the file, runs the three parses in turn for
// each round and keeps the shortest time of each. Counter collects the layer's totals for one
// parse, adding up lengths because SAX may deliver one text in several pieces. The libxml2 side
// counts into a global instead, and the exit status tells whether both sides saw the same number
// of elements.
struct Counter : tovra::DefaultHandler {
  std::size_t elements = 0;
  std::size_t attributes = 0;
  std::size_t chars = 0;
  void startElement(const tovra::XMLCh *const, const tovra::XMLCh *const, const tovra::XMLCh *const,
                    const tovra::Attributes &a) override {
    ++elements;
    attributes += a.getLength();
  }
  void characters(const tovra::XMLCh *const, const tovra::XMLSize_t n) override { chars += n; }
};

// Runs on across all rounds without a reset, so main divides it by the number of rounds before
// comparing: 7 rounds over 1000 elements leave 7000 here.
std::size_t gBareElements = 0;
void bareStart(void *, const xmlChar *, const xmlChar *, const xmlChar *, int, const xmlChar **,
               int, int, const xmlChar **) {
  ++gBareElements;
}
void bareEnd(void *, const xmlChar *, const xmlChar *, const xmlChar *) {}
void bareCharacters(void *, const xmlChar *, int) {}

const int kOptions = XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_DTDATTR | XML_PARSE_DTDLOAD;

double parseBare(const std::string &bytes) {
  xmlSAXHandler h;
  // Callbacks left null are skipped by libxml2, so only the four set below are called.
  std::memset(&h, 0, sizeof h);
  // Without this marker libxml2 ignores the namespace-aware element callbacks.
  h.initialized = XML_SAX2_MAGIC;
  h.startElementNs = bareStart;
  h.endElementNs = bareEnd;
  h.characters = bareCharacters;
  h.cdataBlock = bareCharacters;
  const auto t0 = std::chrono::steady_clock::now();
  xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(bytes.data(), static_cast<int>(bytes.size()));
  // The context owns its handler table and releases it with xmlFree. The default table is freed
  // first, and the replacement must come from xmlMalloc rather than point at the local h.
  if (ctxt->sax != nullptr)
    xmlFree(ctxt->sax);
  ctxt->sax = static_cast<xmlSAXHandler *>(xmlMalloc(sizeof h));
  std::memcpy(ctxt->sax, &h, sizeof h);
  ctxt->userData = ctxt;
  xmlCtxtUseOptions(ctxt, kOptions);
  xmlParseDocument(ctxt);
  // xmlFreeParserCtxt does not free a document, so one that was created has to go first, while the
  // context still holds the pointer.
  if (ctxt->myDoc != nullptr)
    xmlFreeDoc(ctxt->myDoc);
  xmlFreeParserCtxt(ctxt);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double parseLayer(const std::string &bytes, Counter &counter) {
  // The clock starts before the reader is built, so its set-up counts as part of the parse.
  const auto t0 = std::chrono::steady_clock::now();
  tovra::SAX2XMLReaderImpl reader;
  reader.setFeature(tovra::XMLUni::fgSAX2CoreNameSpacePrefixes, true);
  reader.setContentHandler(&counter);
  tovra::MemBufInputSource source(reinterpret_cast<const tovra::XMLByte *>(bytes.data()),
                                  bytes.size(), "bench.xml");
  reader.parse(source);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The same document read from its file through the layer's stream path.
double parseLayerFile(const char *path, Counter &counter) {
  // Unlike the two in-memory runs, this figure includes opening and reading the file.
  const auto t0 = std::chrono::steady_clock::now();
  tovra::SAX2XMLReaderImpl reader;
  reader.setFeature(tovra::XMLUni::fgSAX2CoreNameSpacePrefixes, true);
  reader.setContentHandler(&counter);
  reader.parse(path);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

int main(int argc, char **argv) {
  const char *path = argc > 1 ? argv[1] : "/tmp/sax-db100000.xml";
  // atoi yields 0 for text that is not a number. Raising that to 1 guarantees one timed round and
  // keeps the final division by rounds valid.
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s; write it with: bench/xsltmark/make-db 100000 > %s\n",
                 path, path);
    return 2;
  }
  // The extra parentheses around the first argument keep this from being read as a function
  // declaration.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  tovra::XMLPlatformUtils::Initialize();
  double bestLayer = 1e30, bestBare = 1e30, bestFile = 1e30;
  Counter counter;
  for (int i = 0; i < rounds; ++i) {
    // Alternate so that both see the same machine state.
    bestBare = std::min(bestBare, parseBare(bytes));
    // Starting afresh each round leaves the totals of a single parse at the end. The file run has
    // its own counter so that it cannot add to them.
    counter = Counter();
    bestLayer = std::min(bestLayer, parseLayer(bytes, counter));
    Counter fileCounter;
    bestFile = std::min(bestFile, parseLayerFile(path, fileCounter));
  }
  tovra::XMLPlatformUtils::Terminate();
  const double mb = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
  std::printf("file: %s (%.1f MiB), %zu elements, %zu characters, best of %d rounds\n", path, mb,
              counter.elements, counter.chars, rounds);
  std::printf("libxml2 SAX, empty callbacks: %8.3f s  %8.1f MiB/s\n", bestBare, mb / bestBare);
  std::printf("tovra SAX2, counting handler: %8.3f s  %8.1f MiB/s\n", bestLayer, mb / bestLayer);
  std::printf("tovra SAX2, from the file:     %8.3f s  %8.1f MiB/s\n", bestFile, mb / bestFile);
  std::printf("ratio layer / libxml2: %.2f (from the file: %.2f)\n", bestLayer / bestBare,
              bestFile / bestBare);
  // 0 when the element counts agree, 1 when they differ; an unreadable file has already returned
  // 2.
  return counter.elements == gBareElements / static_cast<std::size_t>(rounds) ? 0 : 1;
}
