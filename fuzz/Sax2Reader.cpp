// Feeds arbitrary bytes to the SAX2 reader. The first byte picks the features so
// that one corpus covers namespaces on and off, prefixes and validation. Every
// failure must surface as one of the layer's exceptions.
#include "tovra/framework/MemBufInputSource.hpp"
#include "tovra/parsers/SAX2XMLReaderImpl.hpp"
#include "tovra/sax/SAXParseException.hpp"
#include "tovra/sax2/Attributes.hpp"
#include "tovra/sax2/DefaultHandler.hpp"
#include "tovra/util/PlatformUtils.hpp"
#include "tovra/util/XMLException.hpp"
#include "tovra/util/XMLUni.hpp"

#include <cstddef>
#include <cstdint>

namespace {

// Touches everything a handler may read, so that a bad pointer shows up here.
struct Touch : tovra::DefaultHandler {
  std::size_t sum = 0;
  static std::size_t len(const tovra::XMLCh *s) {
    std::size_t n = 0;
    while (s != nullptr && s[n] != 0)
      ++n;
    return n;
  }
  void startElement(const tovra::XMLCh *const uri, const tovra::XMLCh *const local,
                    const tovra::XMLCh *const qname, const tovra::Attributes &a) override {
    sum += len(uri) + len(local) + len(qname);
    for (tovra::XMLSize_t i = 0; i < a.getLength(); ++i)
      sum += len(a.getURI(i)) + len(a.getLocalName(i)) + len(a.getQName(i)) + len(a.getType(i)) +
             len(a.getValue(i));
  }
  void characters(const tovra::XMLCh *const c, const tovra::XMLSize_t n) override {
    for (tovra::XMLSize_t i = 0; i < n; ++i)
      sum += c[i];
  }
  void comment(const tovra::XMLCh *const c, const tovra::XMLSize_t n) override { characters(c, n); }
  void processingInstruction(const tovra::XMLCh *const t, const tovra::XMLCh *const d) override {
    sum += len(t) + len(d);
  }
  void fatalError(const tovra::SAXParseException &) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const bool initialised = [] {
    tovra::XMLPlatformUtils::Initialize();
    return true;
  }();
  (void)initialised;
  if (size == 0)
    return 0;
  const std::uint8_t flags = data[0];
  tovra::SAX2XMLReaderImpl reader;
  reader.setFeature(tovra::XMLUni::fgSAX2CoreNameSpaces, (flags & 1) == 0);
  reader.setFeature(tovra::XMLUni::fgSAX2CoreNameSpacePrefixes, (flags & 2) != 0);
  reader.setFeature(tovra::XMLUni::fgSAX2CoreValidation, (flags & 4) != 0);
  reader.setFeature(tovra::XMLUni::fgTovraDynamic, (flags & 8) != 0);
  Touch touch;
  reader.setContentHandler(&touch);
  reader.setLexicalHandler(&touch);
  reader.setDTDHandler(&touch);
  reader.setDeclarationHandler(&touch);
  reader.setErrorHandler(&touch);
  tovra::MemBufInputSource source(data + 1, size - 1, "fuzz.xml");
  try {
    reader.parse(source);
  } catch (const tovra::SAXParseException &) {
  } catch (const tovra::SAXException &) {
  } catch (const tovra::XMLException &) {
  }
  return 0;
}
