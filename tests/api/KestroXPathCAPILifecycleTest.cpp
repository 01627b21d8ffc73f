// The XPath C interface starts once per process; this program owns that one start.
#include "kestro/api/KestroCAPI.h"

#include <gtest/gtest.h>

// Follows the interface through its states in order: before the start, running, and terminated.
// Creating an evaluator is refused before and after, with a different code for each state, and a
// terminated interface cannot be started again. The steps cannot be reordered or repeated in this
// process, since each one depends on the state left by the one before.
TEST(KestroXPathCAPILifecycle, StartsOnceAndRefusesASecondStartAfterTermination) {
  KestroXPathEvaluatorHandle evaluator = nullptr;
  EXPECT_EQ(KestroCreateXPathEvaluator(&evaluator), KESTRO_XPATH_NOT_INITIALIZED);
  EXPECT_EQ(KestroXPathAPITerminate(), KESTRO_XPATH_NOT_INITIALIZED);

  EXPECT_EQ(KestroXPathAPIInitialize(), KESTRO_XPATH_SUCCESS);
  EXPECT_EQ(KestroXPathAPIInitialize(), KESTRO_XPATH_ALREADY_INITIALIZED);

  ASSERT_EQ(KestroCreateXPathEvaluator(&evaluator), KESTRO_XPATH_SUCCESS);
  // The start value is neither 0 nor 1, so the 1 below must have been written by the call.
  int result = -1;
  EXPECT_EQ(KestroEvaluateXPathExpressionAsBoolean(evaluator, "/a", nullptr, "<a/>", &result),
            KESTRO_XPATH_SUCCESS);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(KestroDestroyXPathEvaluator(evaluator), KESTRO_XPATH_SUCCESS);

  EXPECT_EQ(KestroXPathAPITerminate(), KESTRO_XPATH_SUCCESS);
  EXPECT_EQ(KestroXPathAPITerminate(), KESTRO_XPATH_ALREADY_TERMINATED);
  EXPECT_EQ(KestroXPathAPIInitialize(), KESTRO_XPATH_CANNOT_REINITIALIZE);
  EXPECT_EQ(KestroCreateXPathEvaluator(&evaluator), KESTRO_XPATH_ALREADY_TERMINATED);
}
