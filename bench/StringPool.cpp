// Pool lookups must cost the same however many strings the pool holds.
#include "kestro/foundation/KestroDOMStringPool.hpp"
#include "tovra/util/PlatformUtils.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using kestro::KestroDOMStringPool;

std::vector<std::u16string> makeKeys(std::size_t count, const char16_t *prefix) {
  std::vector<std::u16string> keys;
  keys.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::u16string key(prefix);
    for (std::size_t v = i * 2654435761u % 1000000007u;; v /= 10) {
      key.push_back(static_cast<char16_t>(u'0' + v % 10));
      if (v < 10) {
        break;
      }
    }
    key += u":" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26));
    keys.push_back(key);
  }
  return keys;
}

struct Platform {
  Platform() { tovra::XMLPlatformUtils::Initialize(); }
  ~Platform() { tovra::XMLPlatformUtils::Terminate(); }
};

// Hits in a pool of range(0) strings.
void BM_PoolLookupHit(benchmark::State &state) {
  static Platform platform;
  const std::size_t size = static_cast<std::size_t>(state.range(0));
  const std::vector<std::u16string> keys = makeKeys(size, u"element-");
  KestroDOMStringPool pool;
  for (const std::u16string &key : keys) {
    pool.get(key.c_str(), static_cast<kestro::KestroDOMString::size_type>(key.size()));
  }
  std::size_t i = 0;
  for (auto _ : state) {
    const std::u16string &key = keys[i];
    benchmark::DoNotOptimize(
        &pool.get(key.c_str(), static_cast<kestro::KestroDOMString::size_type>(key.size())));
    i = (i + 7919) % size;
  }
  state.SetItemsProcessed(state.iterations());
}

// The same 1000 keys looked up in a pool of range(0) strings: with the working
// set in cache, what is left is the cost of the table itself, which must not
// depend on the pool's size.
void BM_PoolLookupHotKeys(benchmark::State &state) {
  static Platform platform;
  const std::size_t size = static_cast<std::size_t>(state.range(0));
  const std::vector<std::u16string> keys = makeKeys(size, u"element-");
  KestroDOMStringPool pool;
  for (const std::u16string &key : keys) {
    pool.get(key.c_str(), static_cast<kestro::KestroDOMString::size_type>(key.size()));
  }
  const std::size_t hot = 1000;
  std::size_t i = 0;
  for (auto _ : state) {
    const std::u16string &key = keys[(i * 7919) % size];
    benchmark::DoNotOptimize(
        &pool.get(key.c_str(), static_cast<kestro::KestroDOMString::size_type>(key.size())));
    i = (i + 1) % hot;
  }
  state.SetItemsProcessed(state.iterations());
}

// The standard library's hash set under the same pattern, as a yardstick for
// what the memory hierarchy alone costs at each size.
void BM_StdSetLookupHotKeys(benchmark::State &state) {
  const std::size_t size = static_cast<std::size_t>(state.range(0));
  const std::vector<std::u16string> keys = makeKeys(size, u"element-");
  std::unordered_set<std::u16string> set(keys.begin(), keys.end());
  const std::size_t hot = 1000;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(&*set.find(keys[(i * 7919) % size]));
    i = (i + 1) % hot;
  }
  state.SetItemsProcessed(state.iterations());
}

// Filling a pool with range(0) distinct strings: the time per string must not
// grow with the count.
void BM_PoolFill(benchmark::State &state) {
  static Platform platform;
  const std::size_t size = static_cast<std::size_t>(state.range(0));
  const std::vector<std::u16string> keys = makeKeys(size, u"attribute-");
  for (auto _ : state) {
    KestroDOMStringPool pool;
    for (const std::u16string &key : keys) {
      benchmark::DoNotOptimize(
          &pool.get(key.c_str(), static_cast<kestro::KestroDOMString::size_type>(key.size())));
    }
    benchmark::DoNotOptimize(pool.size());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(size));
}

} // namespace

BENCHMARK(BM_PoolLookupHit)->RangeMultiplier(10)->Range(1000, 1000000)->Arg(4000000);
BENCHMARK(BM_PoolLookupHotKeys)->RangeMultiplier(10)->Range(1000, 1000000)->Arg(4000000);
BENCHMARK(BM_StdSetLookupHotKeys)->RangeMultiplier(10)->Range(1000, 1000000)->Arg(4000000);
BENCHMARK(BM_PoolFill)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Arg(4000000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
