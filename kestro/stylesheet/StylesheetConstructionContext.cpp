/*
 * Gives stylesheet compilation its error and warning reports. Both build the message text from a
 * code and up to three inserts, then hand it to problem(), which a derived context implements. A
 * warning returns to the caller, while an error ends in an exception.
 */
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/foundation/XSLTProcessorException.hpp"

namespace kestro {

StylesheetConstructionContext::~StylesheetConstructionContext() = default;

void StylesheetConstructionContext::error(KestroMessages::Codes code, const Locator *locator,
                                          const KestroDOMString *text1,
                                          const KestroDOMString *text2,
                                          const KestroDOMString *text3) {
  // Absent inserts stay null pointers, so this overload and the one taking raw text share one
  // path.
  error(code, locator, text1 == nullptr ? nullptr : text1->c_str(),
        text2 == nullptr ? nullptr : text2->c_str(), text3 == nullptr ? nullptr : text3->c_str());
}

void StylesheetConstructionContext::error(KestroMessages::Codes code, const Locator *locator,
                                          const char16_t *text1, const char16_t *text2,
                                          const char16_t *text3) {
  KestroDOMString message(getMemoryManager());
  KestroMessageLoader::getMessage(message, code, text1, text2, text3);
  // Reporting comes before the throw, so the problem is passed on even if a caller catches the
  // exception.
  problem(eXSLPROCESSOR, eERROR, message, locator, nullptr);
  // The processor throws for errors; a context that only records them must still
  // end the compilation.
  throw XSLTProcessorException(message, getMemoryManager(), locator);
}

void StylesheetConstructionContext::warn(KestroMessages::Codes code, const Locator *locator,
                                         const KestroDOMString *text1,
                                         const KestroDOMString *text2) {
  KestroDOMString message(getMemoryManager());
  // Warnings carry at most two inserts.
  KestroMessageLoader::getMessage(message, code, text1 == nullptr ? nullptr : text1->c_str(),
                                  text2 == nullptr ? nullptr : text2->c_str());
  problem(eXSLPROCESSOR, eWARNING, message, locator, nullptr);
}

} // namespace kestro
