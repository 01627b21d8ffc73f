// Number -> string: the one-conversion renderer against precision loops that
// render at successive precisions and read every rendering back.
//
// Sets of 4096 numbers, cycled:
//   everyday  - a few significant digits at a modest scale (prices, sizes)
//   fractions - quotients needing 15-17 significant digits
//   bits      - finite doubles from random bit patterns (every magnitude)
#include "kestro/foundation/NumberToString.hpp"
#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/foundation/DoubleSupport.hpp"
#include "kestro/foundation/KestroDOMString.hpp"

#include "tovra/util/PlatformUtils.hpp"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

using kestro::DoubleSupport;
using kestro::KestroDOMChar;
using kestro::NumberToString;

namespace {

// Measures what it costs to turn one double into text by several routes, and to read such text
// back. Each benchmark takes a set index from its range argument, fetches that set through
// numberSet before timing starts, then walks it in a circle, one number per iteration. The
// generators have fixed seeds, so the routes are compared on the same numbers. main starts the
// platform layer first, because two of the benchmarks use its global memory manager.
constexpr std::size_t setSize = 4096;

// An integer below 100000000 is divided by a power of ten from 1 to 6, so 12345678 with exponent 2
// gives 123456.78. Whole results such as 500 / 100 are dropped and redrawn, since
// literalLoop10to35 hands them straight to the library and they would dilute the cost of its
// search.
std::vector<double> everydayNumbers() {
  std::mt19937_64 random(1);
  std::vector<double> values;
  while (values.size() < setSize) {
    const double mantissa = static_cast<double>(random() % 100000000);
    const double x = mantissa / std::pow(10.0, static_cast<double>(1 + random() % 6));
    if (x != std::trunc(x)) {
      values.push_back(random() % 4 == 0 ? -x : x);
    }
  }
  return values;
}

std::vector<double> fractions() {
  std::mt19937_64 random(2);
  std::vector<double> values;
  while (values.size() < setSize) {
    const double x =
        static_cast<double>(1 + random() % 1000000) / static_cast<double>(3 + random() % 999);
    // 1 / 3 stays, 6 / 3 is redrawn.
    if (x != std::trunc(x)) {
      values.push_back(x);
    }
  }
  return values;
}

std::vector<double> randomBits() {
  std::mt19937_64 random(3);
  std::vector<double> values;
  while (values.size() < setSize) {
    const std::uint64_t b = random();
    double x;
    // Copying the bytes reinterprets the pattern without breaking the aliasing rules. Patterns
    // whose exponent bits are all ones are infinities or NaNs and are discarded next.
    std::memcpy(&x, &b, sizeof x);
    if (std::isfinite(x)) {
      values.push_back(x);
    }
  }
  return values;
}

const std::vector<double> &numberSet(int which) {
  // Built once, on the first call, and kept until exit, so the returned references stay valid. The
  // order must match the names in setName and the indexes 0 to 2 registered below.
  static const std::vector<double> sets[] = {everydayNumbers(), fractions(), randomBits()};
  return sets[which];
}

const char *setName(int which) {
  static const char *names[] = {"everyday", "fractions", "bits"};
  return names[which];
}

// The loop as first designed: 10 to 35 decimals, each rendering read back,
// trailing zeros stripped. It differs in output from the library for large,
// tiny and power-of-two numbers; here it only sets the cost to beat.
std::size_t literalLoop10to35(double x, KestroDOMChar *out) {
  if (std::isnan(x) || std::isinf(x) || x == 0.0 ||
      (std::fabs(x) < 9223372036854775808.0 && x == std::trunc(x))) {
    return NumberToString::format(x, out);
  }
  // The longest rendering fits: a sign, 309 integer digits, the point and 35 decimals make 346
  // characters.
  char text[400];
  char *end = text;
  // Stops at the first precision that reads back as the same double. 0.1 succeeds at once as
  // 0.1000000000, while 1.0 / 3 needs more than 10 decimals. If none succeeds, the 35-decimal text
  // is kept.
  for (int p = 10; p <= 35; ++p) {
    end = std::to_chars(text, text + sizeof text, x, std::chars_format::fixed, p).ptr;
    double y = 0.0;
    std::from_chars(text, end, y, std::chars_format::fixed);
    if (y == x) {
      break;
    }
  }
  // Needs no length check, because at least 10 decimals are printed and the point stops the loop.
  // Zeros of the integer part therefore survive: 1e20 loses its decimals and then its point, but
  // keeps its twenty zeros.
  while (end[-1] == '0') {
    --end;
  }
  if (end[-1] == '.') {
    --end;
  }
  const auto n = static_cast<std::size_t>(end - text);
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = static_cast<KestroDOMChar>(text[i]);
  }
  return n;
}

// The formatter is a template argument, so each route gets its own instantiation with the call
// target known at compile time.
template <std::size_t (*Format)(double, KestroDOMChar *)> void formatSet(benchmark::State &state) {
  const std::vector<double> &values = numberSet(static_cast<int>(state.range(0)));
  state.SetLabel(setName(static_cast<int>(state.range(0))));
  KestroDOMChar buffer[DoubleSupport::s_maxFormattedLength];
  std::size_t i = 0;
  std::size_t units = 0;
  for (auto _ : state) {
    units += Format(values[i], buffer);
    benchmark::DoNotOptimize(buffer);
    i = (i + 1) % values.size();
  }
  state.SetItemsProcessed(state.iterations());
  // Average text length per conversion, which shows when two routes produce output of different
  // size.
  state.counters["units/number"] =
      benchmark::Counter(static_cast<double>(units), benchmark::Counter::kAvgIterations);
}

void BM_Format(benchmark::State &state) { formatSet<&NumberToString::format>(state); }
void BM_PrecisionLoopReference(benchmark::State &state) {
  formatSet<&NumberToString::formatByPrecisionLoop>(state);
}
void BM_PrecisionLoop10to35(benchmark::State &state) { formatSet<&literalLoop10to35>(state); }

// The string form: appending to a reused string, as the value conversions do.
void BM_NumberToDOMString(benchmark::State &state) {
  const std::vector<double> &values = numberSet(static_cast<int>(state.range(0)));
  state.SetLabel(setName(static_cast<int>(state.range(0))));
  kestro::KestroDOMString result(*tovra::XMLPlatformUtils::fgMemoryManager);
  std::size_t i = 0;
  for (auto _ : state) {
    result.clear();
    kestro::NumberToDOMString(values[i], result);
    benchmark::DoNotOptimize(result.c_str());
    i = (i + 1) % values.size();
  }
  state.SetItemsProcessed(state.iterations());
}

// Text -> number over the renderings of the same sets.
void BM_ToDouble(benchmark::State &state) {
  const std::vector<double> &values = numberSet(static_cast<int>(state.range(0)));
  state.SetLabel(setName(static_cast<int>(state.range(0))));
  // Rendered before the timed loop, so that only the reading is measured.
  std::vector<std::u16string> texts;
  for (double x : values) {
    KestroDOMChar buffer[DoubleSupport::s_maxFormattedLength];
    texts.emplace_back(buffer, NumberToString::format(x, buffer));
  }
  tovra::MemoryManager &manager = *tovra::XMLPlatformUtils::fgMemoryManager;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(DoubleSupport::toDouble(texts[i].data(), texts[i].size(), manager));
    i = (i + 1) % texts.size();
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_Format)->DenseRange(0, 2);
BENCHMARK(BM_PrecisionLoopReference)->DenseRange(0, 2);
BENCHMARK(BM_PrecisionLoop10to35)->DenseRange(0, 2);
BENCHMARK(BM_NumberToDOMString)->DenseRange(0, 2);
BENCHMARK(BM_ToDouble)->DenseRange(0, 2);

} // namespace

int main(int argc, char **argv) {
  tovra::XMLPlatformUtils::Initialize();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  tovra::XMLPlatformUtils::Terminate();
  return 0;
}
