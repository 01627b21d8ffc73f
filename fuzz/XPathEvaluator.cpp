// Compiles and evaluates arbitrary text as an XPath expression against a small fixed
// document. Syntax and evaluation errors must surface as the library's exceptions; the
// bytes are read as UTF-16 pairs so that any unit, surrogates included, can appear.
#include "kestro/xpath/XPathEvaluator.hpp"
#include "kestro/dom/KestroDocument.hpp"
#include "kestro/dom/KestroSourceTreeDOMSupport.hpp"
#include "kestro/dom/KestroSourceTreeInit.hpp"
#include "kestro/dom/KestroSourceTreeParserLiaison.hpp"
#include "kestro/foundation/KestroDOMException.hpp"
#include "kestro/foundation/KestroMemMgrs.hpp"
#include "kestro/foundation/XSLException.hpp"
#include "kestro/xpath/XObject.hpp"
#include "tovra/framework/MemBufInputSource.hpp"
#include "tovra/util/PlatformUtils.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace kestro;

namespace {

const char s_document[] =
    "<r xmlns:p='urn:p' a='1'><p:b x='2'>t<c>3</c><!--c--><?pi d?></p:b><b>4</b>"
    "<d xml:lang='en-GB' id='i'>5.5</d></r>";

// Built once, on the first input, and kept until the process ends: there is no destructor, and the
// tree is shared by all runs. The two initialisations come before the liaison that parses the
// document.
struct Fixture {
  Fixture() {
    tovra::XMLPlatformUtils::Initialize();
    init = new KestroSourceTreeInit(KestroMemMgrs::getDefault());
    XPathEvaluator::initialize(KestroMemMgrs::getDefault());
    liaison = new KestroSourceTreeParserLiaison(KestroMemMgrs::getDefault());
    // The size leaves out the literal's closing zero byte, which is no part of the XML.
    tovra::MemBufInputSource source(reinterpret_cast<const tovra::XMLByte *>(s_document),
                                    sizeof s_document - 1, "fuzz");
    document = liaison->parseXMLStream(source, KestroDOMString(u"fuzz"));
    support = new KestroSourceTreeDOMSupport();
  }
  KestroSourceTreeInit *init = nullptr;
  KestroSourceTreeParserLiaison *liaison = nullptr;
  KestroSourceTreeDOMSupport *support = nullptr;
  KestroDocument *document = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static Fixture fixture;
  std::u16string expression;
  // The low byte comes first: 2F 00 gives '/'. An odd last byte is dropped, and fewer than two
  // bytes give an empty expression.
  for (std::size_t i = 0; i + 1 < size; i += 2)
    expression += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  // The expression is handed over through c_str() without a length, so a zero unit inside it would
  // hide the rest.
  if (expression.find(u'\0') != std::u16string::npos)
    return 0;
  XPathEvaluator evaluator;
  try {
    XObjectPtr value = evaluator.evaluate(*fixture.support, fixture.document, expression.c_str());
    // Converting the value to a string and to a number exercises those paths too; the results do
    // not matter, only that failures arrive as exceptions.
    if (!value.null()) {
      (void)value->str();
      (void)value->num();
    }
  } catch (const XSLException &) {
  } catch (const KestroDOMException &) {
  }
  return 0;
}
