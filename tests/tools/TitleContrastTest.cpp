#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/ShadowedTextFrame.h"
#include "tools/artcheck/FrameStats.h"
#include "tools/artcheck/TitleContrast.h"

// A title in a large bold font: its strokes are wider than the credits' reach, so the titles'
// measure takes the surroundings from further out; it tells readable from unreadable by the
// picture round the glyphs.

namespace
{

constexpr int32_t kWidth = 360;
constexpr int32_t kHeight = 120;
const uint8_t kWhiteLevels[3] = {255, 255, 255};

// The test's text over a background in a look.
struct Frame : ShadowedTextFrame
{
    Frame(const Vector3& background, RendererSettings::Look look)
        : ShadowedTextFrame(kWidth, kHeight, 76, 10.0f, 90.0f, "\"Candy\"", background, look)
    {
    }
};

} // namespace

TEST(TitleContrast, JudgesWideStrokesByThePictureRoundThem)
{
    const Frame alone(Vector3(0, 0, 0), RendererSettings::Look::Classic);
    ASSERT_NE(alone.font, 0) << alone.display.error();
    struct Case
    {
        const char* what;
        Vector3 background;
        RendererSettings::Look look;
        double atLeast, atMost;
    };
    const Case cases[] = {
        {"classic over black", Vector3(0, 0, 0), RendererSettings::Look::Classic, 1.0, 1.0},
        {"classic over a dimmed picture", Vector3(0.42f, 0.4f, 0.36f), RendererSettings::Look::Classic, 1.0, 1.0},
        {"classic over pale grey", Vector3(0.8f, 0.8f, 0.8f), RendererSettings::Look::Classic, 0.0, 0.0},
        {"classic over white", Vector3(1, 1, 1), RendererSettings::Look::Classic, 0.0, 0.0},
        // The shadow helps, but a pale picture wants dimming too.
        {"remastered over pale grey", Vector3(0.8f, 0.8f, 0.8f), RendererSettings::Look::Remastered, 0.2, 0.9},
    };
    for (const Case& c : cases)
    {
        const Frame frame(c.background, c.look);
        const FrameStats::TextContrast t =
            TitleContrast::overSurroundings(frame.rgb.data(), alone.rgb.data(), kWidth, kHeight, kWhiteLevels);
        EXPECT_GT(t.textPixels, 2000) << c.what;
        EXPECT_GE(t.readableShare(), c.atLeast) << c.what;
        EXPECT_LE(t.readableShare(), c.atMost) << c.what;
    }
    // The credits' narrower reach finds no picture round the strokes' middles.
    const FrameStats::TextContrast narrow =
        FrameStats::textContrastOverSurroundings(alone.rgb.data(), alone.rgb.data(), kWidth, kHeight, kWhiteLevels);
    EXPECT_LT(narrow.readableShare(), 0.95);
}
