// The checking form of QUORVINAL_ASSERT, whatever the build type: this file turns it on.
#ifndef QUORVINAL_ASSERTS
#define QUORVINAL_ASSERTS
#endif
#include "core/Assert.h"

#include <gtest/gtest.h>

namespace
{

TEST(Assert, AHoldingConditionIsEvaluatedOnceAndPasses)
{
    int evaluated = 0;
    QUORVINAL_ASSERT(++evaluated == 1);
    EXPECT_EQ(evaluated, 1);
}

TEST(AssertDeathTest, ABrokenConditionNamesItselfAndItsPlaceAndAborts)
{
    const int blocks = 3;
    EXPECT_DEATH(QUORVINAL_ASSERT(blocks % 2 == 0), "AssertTest\\.cpp:[0-9]+: assertion failed: blocks % 2 == 0");
}

} // namespace
