#include "kestro/extensions/KestroEXSLTFunctionRandom.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/FunctionResults.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <random>

namespace kestro {

using namespace functionresults;

namespace {

std::atomic<std::uint64_t> s_seed{0x9E3779B97F4A7C15ULL};
std::atomic<std::uint64_t> s_streams{0};

// One generator per thread, so transforms on different threads share no state;
// each starts from the process seed and a stream number of its own.
std::mt19937_64 &generator() {
  thread_local std::mt19937_64 engine([] {
    std::seed_seq sequence{s_seed.load(), s_streams.fetch_add(1)};
    return std::mt19937_64(sequence);
  }());
  return engine;
}

} // namespace

void KestroEXSLTFunctionRandom::seed(std::uint64_t value) { s_seed.store(value); }

void KestroEXSLTFunctionRandom::seedFromClock() {
  std::random_device device;
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  seed((static_cast<std::uint64_t>(device()) << 32) ^ static_cast<std::uint64_t>(now) ^
       static_cast<std::uint64_t>(std::time(nullptr)));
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
