/*
 * Produces the current local time as text with its offset from UTC. The same instant is broken
 * down as local and as universal time, and the difference of the two, counted in minutes, gives
 * the zone. The day count covers cases where the two fall on different dates.
 */
#include "kestro/extensions/KestroEXSLTFunctionDateTime.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/FunctionResults.hpp"

#include <ctime>

namespace kestro {

using namespace functionresults;

namespace {

// The days from 1970-01-01 to a proleptic Gregorian date.
long long daysFromCivil(long long year, unsigned month, unsigned day) {
  // Counts years from March, so that the leap day is the last day of the year and the month
  // lengths before it follow one formula.
  year -= month <= 2 ? 1 : 0;
  // Rounds down for negative years too, which keeps yearOfEra within 0 to 399.
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // A 400-year era has 146097 days, and the last number moves day zero to 1970-01-01. That date
  // has era 4, yearOfEra 369 and dayOfYear 306, so dayOfEra is 135080 and 584388 + 135080 - 719468
  // is 0.
  return era * 146097 + static_cast<long long>(dayOfEra) - 719468;
}

// Adjusts for tm counting years from 1900 and months from 0. Seconds are left out.
long long minutesOf(const std::tm &time) {
  return daysFromCivil(time.tm_year + 1900LL, static_cast<unsigned>(time.tm_mon + 1),
                       static_cast<unsigned>(time.tm_mday)) *
             1440 +
         time.tm_hour * 60LL + time.tm_min;
}

} // namespace

bool KestroEXSLTFunctionDateTime::format(std::time_t when, KestroDOMString &result) {
  std::tm local{};
  std::tm universal{};
  if (localtime_r(&when, &local) == nullptr || gmtime_r(&when, &universal) == nullptr) {
    return false;
  }
  char text[64];
  // The text goes into a local buffer first, so a failure leaves the result untouched.
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  if (length == 0) {
    return false;
  }
  // The zone as the difference of the two broken-down times, in minutes: zones
  // with half and quarter hours keep their minutes.
  const long long offset = minutesOf(local) - minutesOf(universal);
  result.append(text, length);
  if (offset == 0) {
    result.push_back(u'Z');
    return true;
  }
  // The sign is written separately; the digits below need non-negative values. An offset of -210
  // becomes 3 hours and 30 minutes, written "-03:30".
  const long long size = offset < 0 ? -offset : offset;
  const long long hours = size / 60;
  const long long minutes = size % 60;
  result.push_back(offset < 0 ? u'-' : u'+');
  result.push_back(static_cast<KestroDOMChar>(u'0' + hours / 10));
  result.push_back(static_cast<KestroDOMChar>(u'0' + hours % 10));
  result.push_back(u':');
  result.push_back(static_cast<KestroDOMChar>(u'0' + minutes / 10));
  result.push_back(static_cast<KestroDOMChar>(u'0' + minutes % 10));
  return true;
}

XObjectPtr KestroEXSLTFunctionDateTime::execute(XPathExecutionContext &executionContext,
                                                KestroNode *context,
                                                const XObjectArgVectorType &args,
                                                const Locator *locator) const {
  if (!args.empty()) {
    generalError(executionContext, context, locator);
  }
  XPathExecutionContext::GetCachedString text(executionContext);
  // A time that cannot be converted yields an empty string instead of an error.
  if (!format(std::time(nullptr), text.get())) {
    text.get().clear();
  }
  return takeString(executionContext, text);
}

Function *KestroEXSLTFunctionDateTime::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

const KestroDOMString &KestroEXSLTFunctionDateTime::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::EXSLTFunctionAcceptsNoArguments_1Param, u"date-time");
}

} // namespace kestro
