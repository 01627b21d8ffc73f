// The EXSLT math module's random function.
#pragma once

#include "kestro/xpath/Function.hpp"

#include <cstdint>

namespace kestro {

/// math:random(): a pseudo-random number in [0, 1).
class KestroEXSLTFunctionRandom : public Function {
public:
  using Function::execute;
  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context,
                     const XObjectArgVectorType &args, const Locator *locator) const override;
  Function *clone(MemoryManager &manager) const override;

  /// Sets the seed generators start from; threads that already drew numbers keep
  /// their generators. The math module's global installer seeds from the clock.
  static void seed(std::uint64_t value);
  /// Seeds from the clock and the system's entropy source, read when the next
  /// generator is made (not now), unless seed() is called first.
  static void seedFromClock();
  /// The next number of this thread's generator, in [0, 1).
  static double next();

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;
};

} // namespace kestro
