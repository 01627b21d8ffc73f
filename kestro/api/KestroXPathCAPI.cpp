// The XPath half of the C interface: a stand-alone evaluator over opaque handles.
//
// Nothing thrown inside reaches the C caller: every function ends in a catch-all that
// maps to an error code.
#include "kestro/api/KestroCAPI.h"

#include "kestro/dom/KestroSourceTreeDOMSupport.hpp"
#include "kestro/dom/KestroSourceTreeInit.hpp"
#include "kestro/dom/KestroSourceTreeParserLiaison.hpp"
#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/foundation/KestroMemMgrs.hpp"
#include "kestro/xpath/XObject.hpp"
#include "kestro/xpath/XPath.hpp"
#include "kestro/xpath/XPathEvaluator.hpp"
#include "kestro/xpath/XPathExecutionContextDefault.hpp"
#include "tovra/framework/MemBufInputSource.hpp"
#include "tovra/sax/SAXException.hpp"
#include "tovra/util/PlatformUtils.hpp"
#include "tovra/util/TransService.hpp"
#include "tovra/util/TranscodingException.hpp"
#include "tovra/util/XMLTranscoder.hpp"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

using kestro::KestroDOMChar;
using kestro::KestroDOMCharVectorType;
using kestro::XPathEvaluator;

namespace {

// The interface starts once per process; after it is terminated it stays down, because
// the evaluator's statics are not built to come back.
bool s_xpathInitialized = false;
bool s_xpathTerminated = false;
// Owned here: made by a successful initialize, deleted by terminate, null the rest of the time.
kestro::KestroSourceTreeInit *s_sourceTreeInit = nullptr;

// A handle is the object's own address under another type, so it must come from the matching
// create call and not yet be destroyed.
XPathEvaluator *evaluatorOf(KestroXPathEvaluatorHandle handle) {
  return reinterpret_cast<XPathEvaluator *>(handle);
}

kestro::XPath *xpathOf(KestroXPathHandle handle) { return reinterpret_cast<kestro::XPath *>(handle); }

// 0 when the interface is usable, else the code that says why not.
int availability() {
  // Tested first, so a failed start, which sets only the terminated flag, is reported as not
  // initialized.
  if (!s_xpathInitialized) {
    return KESTRO_XPATH_NOT_INITIALIZED;
  }
  if (s_xpathTerminated) {
    return KESTRO_XPATH_ALREADY_TERMINATED;
  }
  return KESTRO_XPATH_SUCCESS;
}

// Decodes the whole expression with a transcoder for `encoding`. The transcoder is fed in
// blocks until every byte is eaten, so an expression longer than one block is never cut.
int decodeExpression(const char *expression, const char *encoding,
                     std::vector<KestroDOMChar> &result) {
  enum { eBlockSize = 1024 };
  tovra::XMLTransService *service = tovra::XMLPlatformUtils::fgTransService;
  if (service == nullptr) {
    return KESTRO_XPATH_UNKNOWN_ERROR;
  }
  tovra::XMLTransService::Codes code = tovra::XMLTransService::Ok;
  std::unique_ptr<tovra::XMLTranscoder> transcoder(
      service->makeNewTranscoderFor(encoding, code, eBlockSize));
  // An unknown encoding gets its own code, so the caller can tell a bad name from the other
  // failures, which share the general one.
  if (code == tovra::XMLTransService::UnsupportedEncoding) {
    return KESTRO_XPATH_UNSUPPORTED_ENCODING;
  }
  if (code != tovra::XMLTransService::Ok || transcoder == nullptr) {
    return KESTRO_XPATH_UNKNOWN_ERROR;
  }
  const auto *bytes = reinterpret_cast<const tovra::XMLByte *>(expression);
  // The length stops at the first zero byte, so the encoding must be one that puts no zero bytes
  // inside the text.
  const std::size_t byteCount = std::strlen(expression);
  std::size_t done = 0;
  std::vector<KestroDOMChar> block(eBlockSize);
  try {
    // Input is counted in bytes and output in characters, and the two differ for multi-byte text.
    // If each pass fills the block, 2500 one-byte characters take three passes of 1024, 1024 and
    // 452.
    while (done < byteCount) {
      tovra::XMLSize_t eaten = 0;
      const tovra::XMLSize_t produced = transcoder->transcodeFrom(
          bytes + done, byteCount - done, block.data(), block.size(), eaten, nullptr);
      if (produced == 0 && eaten == 0) {
        // A truncated character at the end: the bytes never form a whole text.
        return KESTRO_XPATH_TRANSCODING_ERROR;
      }
      result.insert(result.end(), block.begin(), block.begin() + produced);
      done += eaten;
    }
  } catch (const tovra::TranscodingException &) {
    return KESTRO_XPATH_TRANSCODING_ERROR;
  }
  // Empty output counts as a failure, so a successful result holds at least one unit.
  return result.empty() ? KESTRO_XPATH_TRANSCODING_ERROR : KESTRO_XPATH_SUCCESS;
}

// The path for a caller that names no encoding: one call converts the whole expression, and a
// failed conversion and an empty outcome give the same error.
int decodeLocal(const char *expression, std::vector<KestroDOMChar> &result) {
  KestroDOMCharVectorType units;
  if (!kestro::TranscodeFromLocalCodePage(expression, units, false) || units.empty()) {
    return KESTRO_XPATH_TRANSCODING_ERROR;
  }
  result.assign(units.begin(), units.end());
  return KESTRO_XPATH_SUCCESS;
}

} // namespace

extern "C" {

// Starts the parser platform, then the evaluator's statics, then the source tree, and sets the
// initialized flag only when all three are up. The flags are plain variables, so this call and
// terminate must not overlap with other calls of the interface.
int KestroXPathAPIInitialize(void) {
  if (s_xpathTerminated) {
    return KESTRO_XPATH_CANNOT_REINITIALIZE;
  }
  if (s_xpathInitialized) {
    return KESTRO_XPATH_ALREADY_INITIALIZED;
  }
  bool platformUp = false;
  bool evaluatorUp = false;
  try {
    tovra::XMLPlatformUtils::Initialize();
    platformUp = true;
    XPathEvaluator::initialize(kestro::KestroMemMgrs::getDefault());
    evaluatorUp = true;
    s_sourceTreeInit = new kestro::KestroSourceTreeInit(kestro::KestroMemMgrs::getDefault());
    s_xpathInitialized = true;
    return KESTRO_XPATH_SUCCESS;
  } catch (...) {
    // Undoes in reverse only the stages that came up: if the source tree fails, the evaluator goes
    // down before the platform. A throw from the cleanup is swallowed so that the failure code
    // still gets out.
    try {
      if (evaluatorUp) {
        XPathEvaluator::terminate();
      }
      if (platformUp) {
        tovra::XMLPlatformUtils::Terminate();
      }
    } catch (...) {
    }
    // A failed start is final: the next initialize call returns the cannot-reinitialize code.
    s_xpathTerminated = true;
    return KESTRO_XPATH_INITIALIZATION_FAILED;
  }
}

int KestroXPathAPITerminate(void) {
  if (!s_xpathInitialized) {
    return KESTRO_XPATH_NOT_INITIALIZED;
  }
  if (s_xpathTerminated) {
    return KESTRO_XPATH_ALREADY_TERMINATED;
  }
  // Set before the teardown, so that even when a step throws the interface counts as down and no
  // step is run twice.
  s_xpathTerminated = true;
  try {
    // The teardown runs in the reverse of the start order, so nothing is ended while a later stage
    // still stands on it.
    delete s_sourceTreeInit;
    s_sourceTreeInit = nullptr;
    XPathEvaluator::terminate();
    tovra::XMLPlatformUtils::Terminate();
    return KESTRO_XPATH_SUCCESS;
  } catch (...) {
    return KESTRO_XPATH_TERMINATION_FAILED;
  }
}

int KestroCreateXPathEvaluator(KestroXPathEvaluatorHandle *evaluator) {
  if (const int code = availability()) {
    return code;
  }
  if (evaluator == nullptr) {
    return KESTRO_XPATH_INVALID_PARAMETER;
  }
  try {
    *evaluator = reinterpret_cast<KestroXPathEvaluatorHandle>(new XPathEvaluator());
    return KESTRO_XPATH_SUCCESS;
  } catch (...) {
    return KESTRO_XPATH_UNKNOWN_ERROR;
  }
}

int KestroDestroyXPathEvaluator(KestroXPathEvaluatorHandle evaluator) {
  if (const int code = availability()) {
    return code;
  }
  if (evaluator == nullptr) {
    return KESTRO_XPATH_INVALID_PARAMETER;
  }
  try {
    delete evaluatorOf(evaluator);
    return KESTRO_XPATH_SUCCESS;
  } catch (...) {
    return KESTRO_XPATH_UNKNOWN_ERROR;
  }
}

int KestroCreateXPath(KestroXPathEvaluatorHandle evaluator, const char *expression,
                      const char *encoding, KestroXPathHandle *xpath) {
  if (const int code = availability()) {
    return code;
  }
  if (evaluator == nullptr || xpath == nullptr || expression == nullptr || *expression == '\0') {
    return KESTRO_XPATH_INVALID_PARAMETER;
  }
  try {
    std::vector<KestroDOMChar> units;
    // A null or empty encoding name selects the local code page.
    const int decoded = encoding == nullptr || *encoding == '\0'
                            ? decodeLocal(expression, units)
                            : decodeExpression(expression, encoding, units);
    if (decoded != KESTRO_XPATH_SUCCESS) {
      return decoded;
    }
    // createXPath gets a bare pointer without a length, so the text needs a terminator, and
    // neither decoder adds one.
    units.push_back(0);
    try {
      *xpath = reinterpret_cast<KestroXPathHandle>(evaluatorOf(evaluator)->createXPath(units.data()));
    } catch (...) {
      // The inner handler keeps a rejected expression apart from an exception during decoding,
      // which the outer handler reports as an unknown error.
      return KESTRO_XPATH_INVALID_EXPRESSION;
    }
    return KESTRO_XPATH_SUCCESS;
  } catch (...) {
    return KESTRO_XPATH_UNKNOWN_ERROR;
  }
}

int KestroDestroyXPath(KestroXPathEvaluatorHandle evaluator, KestroXPathHandle xpath) {
  if (const int code = availability()) {
    return code;
  }
  if (evaluator == nullptr || xpath == nullptr) {
    return KESTRO_XPATH_INVALID_PARAMETER;
  }
  try {
    return evaluatorOf(evaluator)->destroyXPath(xpathOf(xpath)) ? KESTRO_XPATH_SUCCESS
                                                                 : KESTRO_XPATH_INVALID_EXPRESSION;
  } catch (...) {
    return KESTRO_XPATH_UNKNOWN_ERROR;
  }
}

int KestroEvaluateXPathAsBoolean(KestroXPathEvaluatorHandle evaluator, KestroXPathHandle xpath,
                                 const char *xml, int *result) {
  if (const int code = availability()) {
    return code;
  }
  if (evaluator == nullptr || xpath == nullptr || xml == nullptr || result == nullptr) {
    return KESTRO_XPATH_INVALID_PARAMETER;
  }
  try {
    kestro::MemoryManager &manager = kestro::KestroMemMgrs::getDefault();
    // The order of these locals matters, because they are destroyed in reverse. The liaison refers
    // to the DOM support and so comes after it, and the evaluated value, declared last of the
    // three, is released while the parsed tree still exists.
    kestro::KestroSourceTreeDOMSupport domSupport;
    kestro::KestroSourceTreeParserLiaison liaison(domSupport, manager);
    const tovra::MemBufInputSource input(reinterpret_cast<const tovra::XMLByte *>(xml),
                                         std::strlen(xml), "SourceXML", false, &manager);
    kestro::KestroDocument *document = nullptr;
    try {
      document = liaison.parseXMLStream(input, kestro::KestroDOMString(manager));
    } catch (...) {
      // Whatever stopped the parse (a well-formedness error, an encoding the parser
      // cannot read), the caller's document is what failed.
      return KESTRO_XPATH_XML_PARSE_ERROR;
    }
    const kestro::XObjectPtr value = evaluatorOf(evaluator)->evaluate(
        domSupport, reinterpret_cast<kestro::KestroNode *>(document), *xpathOf(xpath));
    // The boolean form needs a context only for its interface; an unattached one serves.
    kestro::XPathExecutionContextDefault context(manager);
    context.setDOMSupport(&domSupport);
    *result = value->boolean(context) ? 1 : 0;
    return KESTRO_XPATH_SUCCESS;
  } catch (...) {
    return KESTRO_XPATH_UNKNOWN_ERROR;
  }
}

int KestroEvaluateXPathExpressionAsBoolean(KestroXPathEvaluatorHandle evaluator,
                                           const char *expression, const char *encoding,
                                           const char *xml, int *result) {
  KestroXPathHandle xpath = nullptr;
  // No checks are needed before this: the create call rejects a bad evaluator or expression, and
  // the evaluate call rejects a null xml or result.
  if (const int created = KestroCreateXPath(evaluator, expression, encoding, &xpath)) {
    return created;
  }
  const int evaluated = KestroEvaluateXPathAsBoolean(evaluator, xpath, xml, result);
  // The XPath is destroyed even when the evaluation failed, so it does not leak. A failing destroy
  // hides the evaluation's code, and result may already be set by then.
  if (const int destroyed = KestroDestroyXPath(evaluator, xpath)) {
    return destroyed;
  }
  return evaluated;
}

} // extern "C"
