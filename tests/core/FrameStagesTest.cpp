#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/FrameStages.h"

namespace
{

using Stage = FrameStages::Stage;

TEST(FrameStages, AddedTimesSumPerStageUntilReset)
{
    FrameStages stages;
    stages.add(FrameStages::Trace, 2.5);
    stages.add(FrameStages::Swap, 1.0);
    stages.add(FrameStages::Trace, 0.5);
    EXPECT_DOUBLE_EQ(stages.milliseconds(FrameStages::Trace), 3.0);
    EXPECT_DOUBLE_EQ(stages.milliseconds(FrameStages::Present), 0.0);
    EXPECT_DOUBLE_EQ(stages.milliseconds(FrameStages::Swap), 1.0);
    stages.reset();
    for (int s = 0; s < FrameStages::kStageCount; ++s)
        EXPECT_EQ(stages.milliseconds(static_cast<Stage>(s)), 0.0) << FrameStages::name(static_cast<Stage>(s));
}

// Quads presented in the middle of tracing count as presenting, not as both: the inner timer's
// time is taken out of the outer one's, and the outer one goes on counting after it.
TEST(FrameStages, NestedTimerTimeGoesToTheInnerStageOnly)
{
    FrameStages stages;
    const auto pause = std::chrono::milliseconds(40);
    {
        FrameStages::Timer trace(&stages, FrameStages::Trace);
        {
            FrameStages::Timer present(&stages, FrameStages::Present);
            std::this_thread::sleep_for(pause);
        }
        EXPECT_LT(stages.milliseconds(FrameStages::Trace), 40.0);
        std::this_thread::sleep_for(pause);
    }
    EXPECT_GE(stages.milliseconds(FrameStages::Present), 40.0);
    EXPECT_GE(stages.milliseconds(FrameStages::Trace), 40.0);
    EXPECT_LT(stages.milliseconds(FrameStages::Trace), 80.0) << "the inner pause counted twice";
    EXPECT_EQ(stages.milliseconds(FrameStages::Swap), 0.0);
    // After the outer timer, nothing runs: time passing adds to no stage.
    const double trace = stages.milliseconds(FrameStages::Trace);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    {
        FrameStages::Timer swap(&stages, FrameStages::Swap);
    }
    EXPECT_EQ(stages.milliseconds(FrameStages::Trace), trace);
    EXPECT_LT(stages.milliseconds(FrameStages::Swap), 5.0);
}

} // namespace
