#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "hwy/targets.h"

// Runs check once per instruction set that both this processor and the build have (SSE4,
// AVX2, AVX-512 where present), then lets the kernels choose freely again: for the code
// compiled once per instruction set, whose every copy must give the same results.
template <typename Check>
void onEveryInstructionSet(Check check)
{
    struct Reset
    {
        ~Reset() { hwy::SetSupportedTargetsForTest(0); }
    } reset;
    const std::vector<int64_t> targets = hwy::SupportedAndGeneratedTargets();
    ASSERT_FALSE(targets.empty());
    for (int64_t target : targets)
    {
        hwy::SetSupportedTargetsForTest(target);
        SCOPED_TRACE(hwy::TargetName(target));
        check();
        if (::testing::Test::HasFatalFailure())
            return;
    }
}
