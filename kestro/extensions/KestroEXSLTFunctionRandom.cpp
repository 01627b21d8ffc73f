#include "kestro/extensions/KestroEXSLTFunctionRandom.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/FunctionResults.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <random>

namespace kestro {

using namespace functionresults;

namespace {

// The process seed. A clock seed is drawn only when the first generator is made:
// opening the entropy source probes processor features, which traps to the host on a
// virtual machine and costs tens of microseconds, and most runs never call math:random().
std::mutex s_seedMutex;
std::uint64_t s_seed = 0x9E3779B97F4A7C15ULL;
bool s_seedFromClockPending = false;
std::atomic<std::uint64_t> s_streams{0};

std::uint64_t clockSeed() {
  std::random_device device;
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  return (static_cast<std::uint64_t>(device()) << 32) ^ static_cast<std::uint64_t>(now) ^
         static_cast<std::uint64_t>(std::time(nullptr));
}

std::uint64_t startingSeed() {
  const std::lock_guard<std::mutex> lock(s_seedMutex);
  if (s_seedFromClockPending) {
    s_seed = clockSeed();
    s_seedFromClockPending = false;
  }
  return s_seed;
}

// One generator per thread, so transforms on different threads share no state;
// each starts from the process seed and a stream number of its own.
std::mt19937_64 &generator() {
  thread_local std::mt19937_64 engine([] {
    std::seed_seq sequence{startingSeed(), s_streams.fetch_add(1)};
    return std::mt19937_64(sequence);
  }());
  return engine;
}

} // namespace

void KestroEXSLTFunctionRandom::seed(std::uint64_t value) {
  const std::lock_guard<std::mutex> lock(s_seedMutex);
  s_seed = value;
  s_seedFromClockPending = false;
}

void KestroEXSLTFunctionRandom::seedFromClock() {
  const std::lock_guard<std::mutex> lock(s_seedMutex);
  s_seedFromClockPending = true;
}

double KestroEXSLTFunctionRandom::next() {
  // The top 53 bits make a double in [0, 1): every value exact, 1 never reached.
  return static_cast<double>(generator()() >> 11) * 0x1.0p-53;
}

XObjectPtr KestroEXSLTFunctionRandom::execute(XPathExecutionContext &executionContext,
                                              KestroNode *context, const XObjectArgVectorType &args,
                                              const Locator *locator) const {
  if (!args.empty()) {
    generalError(executionContext, context, locator);
  }
  return factoryOf(executionContext).createNumber(next());
}

Function *KestroEXSLTFunctionRandom::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

const KestroDOMString &KestroEXSLTFunctionRandom::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::EXSLTFunctionAcceptsNoArguments_1Param, u"random");
}

} // namespace kestro
