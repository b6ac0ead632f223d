/*
 * Checks what Timeline draws at chosen times by recording the display calls instead of painting
 * them. A test calls drawItems() with a time in milliseconds, describe() joins the recorded calls
 * into one string in drawing order, and that string is compared with a literal. The recorder keeps
 * appending, so its call list is cleared before a display draws another frame. Positions, fonts
 * and colours that the string leaves out are checked on the raw calls, and the last tests query
 * TimelineSchedule without any display.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "demo/Timeline.h"
#include "tests/support/TimelineDoubles.h"

namespace
{

using Op = CallRecordingDisplay::Op;

// The sizes depend on the window height but the handles do not: slot i gets 11 + i, so a recorded
// call tells which slot it used. The tests expect 11 for the group name, 12 for "presents", 13 for
// "Quorvinal" and 14 for the scene titles.
DemoFonts fontsFor(int32_t height)
{
    DemoFonts fonts;
    DemoFonts::sizesForHeight(height, fonts.size);
    for (int i = 0; i < DemoFonts::kCount; ++i)
        fonts.handle[i] = 11 + i;
    return fonts;
}

// One line per drawn item, e.g. "fade 0.5000", "centred Quorvinal @240", "scene0 1500".
std::string describe(const std::vector<CallRecordingDisplay::Call>& calls)
{
    std::string out;
    char buffer[256];
    for (const auto& c : calls)
    {
        switch (c.op)
        {
        case Op::Text:
            std::snprintf(buffer, sizeof buffer, "text %s", c.text.c_str());
            break;
        case Op::CentredText:
            std::snprintf(buffer, sizeof buffer, "centred %s @%g", c.text.c_str(), static_cast<double>(c.y));
            break;
        case Op::Fade:
            std::snprintf(buffer, sizeof buffer, "fade %.4f", static_cast<double>(c.opacity));
            break;
        case Op::Darken:
            std::snprintf(buffer, sizeof buffer, "darken %d %d %d %d %.4f", c.ix, c.iy, c.iw, c.ih,
                          static_cast<double>(c.opacity));
            break;
        // A scene marker arrives as a Gradient call with the scene index in ix and the
        // milliseconds since that scene began in iy: scene 0 begins at 20000, so t = 20001 reads
        // "scene0 1".
        case Op::Gradient:
            std::snprintf(buffer, sizeof buffer, "scene%d %d", c.ix, c.iy);
            break;
        // The credits count from 236000 in the same way, so t = 300000 reads "credits 64000".
        case Op::Textured:
            std::snprintf(buffer, sizeof buffer, "credits %d", c.iy);
            break;
        // An operation without a case still leaves a word in the string, so an unexpected call
        // makes the comparison fail instead of going unnoticed.
        default:
            std::snprintf(buffer, sizeof buffer, "other");
            break;
        }
        if (!out.empty())
            out += " | ";
        out += buffer;
    }
    return out;
}

struct TimelineFixture : ::testing::Test
{
    CallRecordingDisplay display{640, 480};
    MarkerPlayer scenes{display};
    MarkerCredits credits;
    DemoFonts fonts = fontsFor(480);
    // Members are initialised in declaration order, and the timeline is built from the four above
    // it, so it has to stay below them.
    Timeline timeline{display, fonts, scenes, credits};

    std::string at(int32_t t)
    {
        display.calls.clear();
        timeline.drawItems(t);
        return describe(display.calls);
    }
};

// The name is drawn in three pieces because its third letter has its own colour. The string holds
// no positions or colours; GroupNameIsCentredWithARedThirdLetter checks those.
const char* const kGroup = "text Ka | text v | text endor Zoriravorud";

TEST_F(TimelineFixture, ItemsAtAndAroundTheirBounds)
{
    const std::string group = kGroup;
    struct Case
    {
        int32_t t;
        std::string drawn;
    };
    // Times sit on both sides of each change, because bounds differ by a single millisecond: 7499
    // still draws the group name, 7500 draws nothing. Fade values are the opacity of the black:
    // fading in over 2000 ms, t = 1000 gives 1 - 1000 / 2000 = 0.5. The reveal of "presents" takes
    // 1500 ms from 2000, so 2750 gives 0.5 as well. The final fade runs 4000 ms from 307000 and is
    // not clamped, so 311500 gives 4500 / 4000 = 1.125.
    const Case cases[] = {
        {0, group + " | fade 1.0000"},
        {1000, group + " | fade 0.5000"},
        {1999, group + " | fade 0.0005"},
        {2000, group},
        {2750, group + " | centred presents @300 | darken 0 240 640 239 0.5000"},
        {3500, group + " | centred presents @300"},
        {5500, group + " | centred presents @300"},
        {6500, group + " | centred presents @300 | fade 0.5000"},
        {7499, group + " | centred presents @300 | fade 0.9995"},
        {7500, ""},
        {8500, "centred Quorvinal @240 | fade 0.5000"},
        {9500, "centred Quorvinal @240"},
        {12000, "centred Quorvinal @240"},
        {13000, "centred Quorvinal @240 | fade 0.5000"},
        {14000, ""},
        {14500, "centred \"SheepWorld\" @240 | fade 0.7500"},
        {16000, "centred \"SheepWorld\" @240"},
        {19000, "centred \"SheepWorld\" @240 | fade 0.5000"},
        {20000, ""},
        {20001, "scene0 1 | fade 0.9995"},
        {22000, "scene0 2000"},
        {49000, "scene0 29000"},
        {50000, "scene0 30000 | fade 0.5000"},
        {51000, ""},
        {53000, "centred \"Candy\" @240"},
        {91000, "centred \"Music\" @240"},
        {100000, "scene2 6000"},
        {128000, "centred \"Tick-tock\" @240"},
        {140000, "scene3 9000"},
        {165000, "centred \"Blue and yellow @202 | centred purple pills\" @278"},
        {198000, "scene4 30000 | fade 0.5000"},
        {199000, ""},
        {200000, "centred \"Balance\" @240 | fade 0.5000"},
        {205000, ""},
        {206000, "scene5 1000 | fade 0.5000"},
        {234000, "scene5 29000"},
        {236000, "scene5 31000"},
        {236001, "scene5 31001 | credits 1"},
        {300000, "scene5 95000 | credits 64000"},
        {307000, "scene5 102000"},
        {309000, "scene5 104000 | fade 0.5000"},
        {311000, "scene5 106000 | fade 1.0000"},
        {311500, "scene5 106500 | fade 1.1250"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(at(c.t), c.drawn) << "t = " << c.t;
}

TEST_F(TimelineFixture, GroupNameIsCentredWithARedThirdLetter)
{
    // Width measurements are recorded only on request; otherwise they would show up as "other" in
    // the strings of the remaining tests.
    display.m_recordWidths = true;
    display.calls.clear();
    timeline.drawItems(4000);
    // The three widths are measured in every frame, in the group font.
    const auto widths = display.only(Op::Width);
    ASSERT_EQ(widths.size(), 3u); // full name, "Ka", "v"; the recorder centres on its own
    EXPECT_EQ(widths[0].text, "Kavendor Zoriravorud");
    EXPECT_EQ(widths[1].text, "Ka");
    EXPECT_EQ(widths[2].text, "v");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(widths[i].font, 11);

    const auto pieces = display.only(Op::Text);
    ASSERT_EQ(pieces.size(), 3u);
    // The whole name is centred as one unit and each piece starts where the previous one ends, so
    // the expected positions add up measured widths. The halving is an integer division.
    const int32_t x0 = (640 - CallRecordingDisplay::widthOf("Kavendor Zoriravorud")) / 2;
    const int32_t wKa = CallRecordingDisplay::widthOf("Ka");
    const int32_t wV = CallRecordingDisplay::widthOf("v");
    EXPECT_FLOAT_EQ(pieces[0].x, static_cast<float>(x0));
    EXPECT_FLOAT_EQ(pieces[1].x, static_cast<float>(x0 + wKa));
    EXPECT_FLOAT_EQ(pieces[2].x, static_cast<float>(x0 + wKa + wV));
    const float reds[3] = {1.0f, 1.0f, 1.0f};
    // Used for green and blue alike: 0 in the middle entry leaves only red for the "v", while the
    // other pieces stay white.
    const float greens[3] = {1.0f, 0.0f, 1.0f};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(pieces[i].y, 240.0f);
        EXPECT_EQ(pieces[i].font, 11);
        EXPECT_FLOAT_EQ(pieces[i].colour.x, reds[i]);
        EXPECT_FLOAT_EQ(pieces[i].colour.y, greens[i]);
        EXPECT_FLOAT_EQ(pieces[i].colour.z, greens[i]);
    }
}

TEST_F(TimelineFixture, EachTextUsesItsOwnFont)
{
    struct Case
    {
        int32_t t;
        const char* text;
        int32_t font;
    };
    const Case cases[] = {
        {3000, "presents", 12},
        {10000, "Quorvinal", 13},
        {15000, "\"SheepWorld\"", 14},
        {165000, "purple pills\"", 14},
    };
    for (const Case& c : cases)
    {
        display.calls.clear();
        timeline.drawItems(c.t);
        // Without this flag a text that is never drawn would pass, since the checks inside the
        // loop would not run.
        bool found = false;
        for (const auto& call : display.only(Op::CentredText))
        {
            if (call.text == c.text)
            {
                found = true;
                EXPECT_EQ(call.font, c.font) << c.text;
                EXPECT_FLOAT_EQ(call.colour.x, 1.0f);
                EXPECT_FLOAT_EQ(call.colour.z, 1.0f);
            }
        }
        EXPECT_TRUE(found) << c.text << " at " << c.t;
    }
}

TEST(TimelineSmallWindow, PositionsFollowTheFontSizesOfA240LineWindow)
{
    // Builds its own objects because the fixture is fixed at 640 x 480. Passing 240 to fontsFor()
    // matters as much as the display size, since the text offsets come from the font sizes.
    CallRecordingDisplay display(320, 240);
    MarkerPlayer scenes(display);
    MarkerCredits credits;
    const DemoFonts fonts = fontsFor(240);
    Timeline timeline(display, fonts, scenes, credits);
    timeline.drawItems(3000);
    // "presents" 1.5 font sizes (20) below the middle; the reveal covers the lower half but
    // its last row.
    EXPECT_EQ(describe(display.calls), std::string(kGroup) + " | centred presents @150 | darken 0 120 320 119 0.3333");
    display.calls.clear();
    timeline.drawItems(165000);
    // The two Pills lines half a scene-title size (38) above and below the middle.
    EXPECT_EQ(describe(display.calls), "centred \"Blue and yellow @101 | centred purple pills\" @139");
}

TEST(TimelineEnd, MusicVolumeFollowsTheFinalFade)
{
    struct Case
    {
        int32_t t;
        int32_t volume;
    };
    // The volume falls as (311000 - t) * 128 / 4000 in integers, so 308000 gives 3000 * 128 / 4000
    // = 96. Up to and including 307000 the result is -1, which keeps "no fade yet" distinct from
    // the silent 0.
    const Case cases[] = {
        {0, -1},       {307000, -1},              // the fade has not started
        {307001, 127},                            // 3999 * 128 / 4000 = 127.97, truncated
        {308000, 96},  {309000, 64}, {310999, 0}, // 128 / 4000 truncates to 0
        {311000, 0},   {315000, 0},               // past the end: never negative
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimelineSchedule::musicVolume(c.t), c.volume) << "t = " << c.t;
}

TEST(TimelineEnd, OverOnlyAfter311Seconds)
{
    EXPECT_FALSE(TimelineSchedule::isOver(0));
    // The end itself still belongs to the timeline, which draws a fully black fade at that time;
    // one millisecond later it is over.
    EXPECT_FALSE(TimelineSchedule::isOver(311000));
    EXPECT_TRUE(TimelineSchedule::isOver(311001));
    // A block starts with its title card, 6000 ms before its scene: 14000 leads to scene 0 at
    // 20000, and 199000 to scene 5 at 205000.
    EXPECT_EQ(TimelineSchedule::blockStart(0), 14000);
    EXPECT_EQ(TimelineSchedule::blockStart(5), 199000);
}

} // namespace
