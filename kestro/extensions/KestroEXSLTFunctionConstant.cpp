/*
 * Answers a named mathematical constant cut to a requested number of decimal places. The name is
 * looked up in a table of digit texts, and the chosen text is shortened before it is turned into a
 * double. An unknown name, or a precision that rounds to zero or less, gives NaN.
 */
#include "kestro/extensions/KestroEXSLTFunctionConstant.hpp"

#include "kestro/foundation/DoubleSupport.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/FunctionResults.hpp"

#include <charconv>
#include <cstring>

namespace kestro {

using namespace functionresults;

namespace {

// Each constant's digits, exactly as many decimal places as the longest precision
// answered for it; a precision is answered by truncating this text, not rounding.
struct NamedConstant {
  const KestroDOMChar *name;
  const char *digits;
};

constexpr NamedConstant s_constants[] = {
    {u"E", "2.71828182845904523536028747135266249775724709369995"},
    {u"LN10", "2.302585092994045"},
    {u"LN2", "0.69314718055994530941723212145817656807550013436025"},
    {u"LOG2E", "1.4426950408889634"},
    {u"PI", "3.1415926535897932384626433832795028841971693993751"},
    {u"SQRT1_2", "0.7071067811865475"},
    // The name as the EXSLT module spells it; "SQRT2" is not one of its names.
    {u"SQRRT2", "1.41421356237309504880168872420969807856967187537694"},
};

// Expects digits to contain a decimal point and precision to be positive or NaN. A NaN precision,
// or one beyond the stored places, uses the whole text.
double truncatedTo(const char *digits, double precision) {
  const std::size_t length = std::strlen(digits);
  const std::size_t places = length - (std::strchr(digits, '.') - digits) - 1;
  std::size_t keep = places;
  // Comparing as doubles before the cast keeps huge and infinite values out of the integer
  // conversion.
  if (!DoubleSupport::isNaN(precision) && precision < static_cast<double>(places)) {
    keep = static_cast<std::size_t>(precision);
  }
  double value = 0.0;
  // The parsed range is the whole part with its point, plus the places kept. For E with precision
  // 4 that is 2 + 4 characters, "2.7182", where rounding would give 2.7183. from_chars takes no
  // notice of the locale, so the point is understood everywhere.
  std::from_chars(digits, digits + (length - places) + keep, value);
  return value;
}

} // namespace

XObjectPtr KestroEXSLTFunctionConstant::execute(XPathExecutionContext &executionContext,
                                                KestroNode *context,
                                                const XObjectArgVectorType &args,
                                                const Locator *locator) const {
  if (args.size() != 2) {
    generalError(executionContext, context, locator);
  }
  const double precision = DoubleSupport::round(args[1]->num(executionContext));
  double result = DoubleSupport::getNaN();
  // NaN has to be let through explicitly because it fails every ordered comparison. A precision of
  // 0.4 rounds to 0 and is turned away here.
  if (DoubleSupport::isNaN(precision) || precision > 0) {
    const KestroDOMString &name = args[0]->str(executionContext);
    for (const NamedConstant &constant : s_constants) {
      if (KestroDOMString::equals(name, constant.name)) {
        result = truncatedTo(constant.digits, precision);
        break;
      }
    }
  }
  return factoryOf(executionContext).createNumber(result);
}

Function *KestroEXSLTFunctionConstant::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

const KestroDOMString &KestroEXSLTFunctionConstant::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::EXSLTFunctionAcceptsTwoArguments_1Param, u"constant()");
}

} // namespace kestro
