// The transcoding service over ICU's converters.
#include "tovra/internal/IcuTranscoder.hpp"
#include "tovra/util/PlatformUtils.hpp"
#include "tovra/util/TransService.hpp"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace tovra::detail {

namespace {

class IcuTransService final : public XMLTransService {
public:
  int compareIString(const XMLCh *comp1, const XMLCh *comp2) override {
    return compareNIString(comp1, comp2, static_cast<XMLSize_t>(-1));
  }

  // The limit counts UTF-16 units in each string, not characters. Null compares as an empty
  // string.
  int compareNIString(const XMLCh *comp1, const XMLCh *comp2, XMLSize_t maxChars) override {
    static const XMLCh empty[] = {0};
    const XMLCh *a = comp1 != nullptr ? comp1 : empty;
    const XMLCh *b = comp2 != nullptr ? comp2 : empty;
    XMLSize_t i = 0;
    XMLSize_t j = 0;
    for (;;) {
      // Each string has its own index, since a surrogate pair advances it by two units and a
      // single unit by one.
      UChar32 ca = nextCodePoint(a, i, maxChars);
      UChar32 cb = nextCodePoint(b, j, maxChars);
      if (ca != cb) {
        // Simple folding maps one code point to one, so "A" equals "a" but a sharp s does not
        // equal "ss". Results are ordered by folded value: "_" (0x5F) sorts before "A", which
        // folds to 0x61.
        ca = u_foldCase(ca, U_FOLD_CASE_DEFAULT);
        cb = u_foldCase(cb, U_FOLD_CASE_DEFAULT);
        if (ca != cb) {
          return ca < cb ? -1 : 1;
        }
      }
      // Both sides match here, so zero means both have ended. If one ends first, its 0 compares
      // below the other's character and the shorter string sorts first.
      if (ca == 0) {
        return 0;
      }
    }
  }

  const XMLCh *getId() const override { return u"ICU"; }

  XMLCh *getCanonicalName(const XMLCh *encodingName, MemoryManager *manager) override {
    return icuCanonicalName(encodingName,
                            manager != nullptr ? manager : XMLPlatformUtils::fgMemoryManager);
  }

protected:
  XMLTranscoder *makeNewXMLTranscoder(const XMLCh *encodingName, Codes &resultCode,
                                      XMLSize_t blockSize, MemoryManager *manager) override {
    // Null comes back, with the reason in resultCode, when no converter can be opened for the
    // name.
    return makeIcuTranscoder(encodingName, resultCode, blockSize, manager);
  }

private:
  // The code point at `index` (0 at the terminator or at `limit`), advancing
  // the index; a pair cut by the limit is read as its lone first half.
  static UChar32 nextCodePoint(const XMLCh *s, XMLSize_t &index, XMLSize_t limit) {
    // The limit is tested first so that no unit at or past it is read.
    if (index >= limit || s[index] == 0) {
      return 0;
    }
    UChar32 c = s[index++];
    if (U16_IS_LEAD(c) && index < limit && U16_IS_TRAIL(s[index])) {
      c = U16_GET_SUPPLEMENTARY(c, s[index++]);
    }
    return c;
  }
};

} // namespace

XMLTransService *createTransService(MemoryManager *manager) {
  return new (manager) IcuTransService();
}

void destroyTransService(XMLTransService *service) { delete service; }

} // namespace tovra::detail
