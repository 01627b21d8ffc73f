/*
 * Maps a numeric DOM error code to a fixed English text held in two encodings. The constructor
 * stores the wide text in msg, while what() looks up the narrow one from code on each call; both
 * go through textFor.
 */
#include "tovra/dom/DOMException.hpp"

namespace tovra {

namespace {
struct Text {
  const XMLCh *wide;
  const char *narrow;
};

// One literal yields both encodings, so they cannot drift apart. Where a message spans two
// literals, u is pasted to the first only, and concatenation makes the whole string wide.
#define TOVRA_DOM_TEXT(s)                                                                          \
  Text { u##s, s }
// Indexed directly by code, so the order must follow ExceptionCode: NOT_FOUND_ERR is 8 and its
// text is kTexts[8].
const Text kTexts[] = {
    TOVRA_DOM_TEXT("DOM exception"),
    TOVRA_DOM_TEXT("index or size is negative or greater than the allowed value"),
    TOVRA_DOM_TEXT("the text does not fit into a DOM string"),
    TOVRA_DOM_TEXT("the node is inserted somewhere it does not belong"),
    TOVRA_DOM_TEXT("the node is used in a different document than the one that created it"),
    TOVRA_DOM_TEXT("an invalid or illegal character is specified"),
    TOVRA_DOM_TEXT("data is specified for a node which does not support data"),
    TOVRA_DOM_TEXT("an attempt is made to modify an object where modifications are not allowed"),
    TOVRA_DOM_TEXT("an attempt is made to reference a node in a context where it does not exist"),
    TOVRA_DOM_TEXT("the implementation does not support the requested type of object or operation"),
    TOVRA_DOM_TEXT("an attempt is made to add an attribute that is already in use elsewhere"),
    TOVRA_DOM_TEXT("an attempt is made to use an object that is not, or is no longer, usable"),
    TOVRA_DOM_TEXT("an invalid or illegal string is specified"),
    TOVRA_DOM_TEXT("an attempt is made to modify the type of the underlying object"),
    TOVRA_DOM_TEXT("an attempt is made to create or change an object in a way which is incorrect "
                   "with regard to namespaces"),
    TOVRA_DOM_TEXT("a parameter or an operation is not supported by the underlying object"),
    TOVRA_DOM_TEXT("the operation would make the node invalid with respect to its grammar"),
    TOVRA_DOM_TEXT("the type of an object is incompatible with the expected type"),
};
#undef TOVRA_DOM_TEXT

const Text &textFor(short code) {
  // Codes 1 to 17 pass; zero, negative and larger ones get the general text at index 0.
  if (code > 0 && code < static_cast<short>(sizeof(kTexts) / sizeof(kTexts[0]))) {
    return kTexts[code];
  }
  return kTexts[0];
}
} // namespace

DOMException::DOMException(short exceptionCode)
    : code(exceptionCode), msg(textFor(exceptionCode).wide) {}

const char *DOMException::what() const noexcept { return textFor(code).narrow; }

} // namespace tovra
