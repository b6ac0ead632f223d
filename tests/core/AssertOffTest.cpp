// The form of QUORVINAL_ASSERT in builds that do not check: this file turns the checks off.
#undef QUORVINAL_ASSERTS
#include "core/Assert.h"

#include <gtest/gtest.h>

namespace
{

TEST(AssertOff, TheConditionIsNeverEvaluatedNorStopsTheProgram)
{
    int evaluated = 0;
    QUORVINAL_ASSERT(++evaluated == 5);
    EXPECT_EQ(evaluated, 0);
}

} // namespace
