/*
 * Checks the five font sizes derived from the display height, then their creation on a recording
 * display, both complete and cut short by a failure.
 */
#include <gtest/gtest.h>

#include "demo/DemoFonts.h"
#include "tests/support/CallRecordingDisplay.h"

namespace
{

TEST(DemoFonts, SizesForTheDialogsHeights)
{
    struct Case
    {
        int32_t height;
        int32_t sizes[5];
    };
    // The 600 row is the 480 row times 1.25. At 384, 56 * 0.8 = 44.8 becomes 44, yet at 768 the
    // last size is 45 where 44.8 would be cut to 44, so one truncating scale does not give every
    // row.
    const Case cases[] = {
        {240, {28, 20, 60, 38, 14}},
        {384, {44, 32, 96, 60, 22}},
        {480, {56, 40, 120, 76, 28}},
        {600, {70, 50, 150, 95, 35}},
        {768, {89, 64, 192, 121, 45}},
        // Other heights scale the 480 sizes: 960 lines double them.
        {960, {112, 80, 240, 152, 56}},
    };
    for (const Case& c : cases)
    {
        int32_t sizes[5] = {};
        DemoFonts::sizesForHeight(c.height, sizes);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(sizes[i], c.sizes[i]) << "height " << c.height << " font " << i;
    }
}

TEST(DemoFonts, CreatesFiveBoldArialFontsInOrder)
{
    CallRecordingDisplay display(320, 240);
    DemoFonts fonts;
    ASSERT_TRUE(fonts.create(display));
    const auto made = display.only(CallRecordingDisplay::Op::CreateFont);
    ASSERT_EQ(made.size(), 5u);
    const int32_t expected[5] = {28, 20, 60, 38, 14};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(made[i].text, "Arial");
        EXPECT_EQ(made[i].ih, expected[i]);
        EXPECT_TRUE(made[i].bold);
        EXPECT_FALSE(made[i].italic);
        EXPECT_FALSE(made[i].underline);
        EXPECT_EQ(fonts.size[i], expected[i]);
        // The recording display numbers its fonts from 101, so handles also prove the order.
        EXPECT_EQ(fonts.handle[i], 101 + i);
    }
    EXPECT_EQ(fonts.groupFont(), 101);
    EXPECT_EQ(fonts.creditsFont(), 105);
}

TEST(DemoFonts, StopsAtTheFirstFontThatCannotBeMade)
{
    CallRecordingDisplay display(640, 480);
    display.m_failFontAt = 3;
    DemoFonts fonts;
    EXPECT_FALSE(fonts.create(display));
    // The failed third attempt is recorded too, and no fourth follows.
    EXPECT_EQ(display.only(CallRecordingDisplay::Op::CreateFont).size(), 3u);
    // A font that was not made keeps handle 0.
    EXPECT_EQ(fonts.titleFont(), 0);
}

} // namespace
