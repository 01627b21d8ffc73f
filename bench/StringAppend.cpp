// Appending to a string must be amortised constant time per unit.
#include "kestro/foundation/KestroDOMString.hpp"
#include "tovra/util/PlatformUtils.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

using kestro::KestroDOMString;

// Grows a string from empty by many small appends and reports the rate per append, which should
// stay roughly level as the count rises tenfold if appending is amortised constant time. Each
// KestroDOMString benchmark holds a static Platform, so the platform layer is started on its first
// call, before any string exists, and stopped at process exit.
struct Platform {
  Platform() { tovra::XMLPlatformUtils::Initialize(); }
  ~Platform() { tovra::XMLPlatformUtils::Terminate(); }
};

void BM_PushBack(benchmark::State &state) {
  static Platform platform;
  const std::int64_t count = state.range(0);
  for (auto _ : state) {
    // Created inside the timed loop, so every iteration pays for all the regrowth from empty.
    KestroDOMString s;
    for (std::int64_t i = 0; i < count; ++i) {
      s.push_back(static_cast<char16_t>(u'a' + i % 26));
    }
    benchmark::DoNotOptimize(s.c_str());
  }
  state.SetItemsProcessed(state.iterations() * count);
}

// Short runs, the pattern of serialisers and string-value builders.
void BM_AppendRuns(benchmark::State &state) {
  static Platform platform;
  const std::int64_t count = state.range(0);
  for (auto _ : state) {
    KestroDOMString s;
    for (std::int64_t i = 0; i < count; ++i) {
      s.append(u"abc", 3);
    }
    benchmark::DoNotOptimize(s.c_str());
  }
  // An item is a run of three units here, not a single unit as in BM_PushBack.
  state.SetItemsProcessed(state.iterations() * count);
}

// The same runs on the standard library's string, as a yardstick.
void BM_StdAppendRuns(benchmark::State &state) {
  const std::int64_t count = state.range(0);
  for (auto _ : state) {
    std::u16string s;
    for (std::int64_t i = 0; i < count; ++i) {
      s.append(u"abc", 3);
    }
    benchmark::DoNotOptimize(s.c_str());
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_AppendString(benchmark::State &state) {
  static Platform platform;
  const std::int64_t count = state.range(0);
  const KestroDOMString piece(u"<element attribute=\"value\">");
  for (auto _ : state) {
    KestroDOMString s;
    for (std::int64_t i = 0; i < count; ++i) {
      s += piece;
    }
    benchmark::DoNotOptimize(s.c_str());
  }
  state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

BENCHMARK(BM_PushBack)->RangeMultiplier(10)->Range(1000, 10000000);
BENCHMARK(BM_AppendRuns)->RangeMultiplier(10)->Range(1000, 10000000);
BENCHMARK(BM_StdAppendRuns)->RangeMultiplier(10)->Range(1000, 10000000);
// Stops at a million because each piece has 27 units: that already makes 27 million, close to the
// 30 million of the largest BM_AppendRuns.
BENCHMARK(BM_AppendString)->RangeMultiplier(10)->Range(1000, 1000000);

BENCHMARK_MAIN();
