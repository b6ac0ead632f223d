/*
 * Draws the same text twice, once over a case's background in the case's look and once over black
 * in the classic look, and has FrameStats compare the two pictures. The share of text pixels it
 * finds readable must then lie within the case's bounds.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/ShadowedTextFrame.h"
#include "tools/artcheck/FrameStats.h"

// White text over a white picture: unreadable as the classic look draws it, readable over the
// remastered look's shadow, as the credits measure counts it.

namespace
{

constexpr int32_t kWidth = 220;
constexpr int32_t kHeight = 60;
const uint8_t kWhiteLevels[3] = {255, 255, 255};

// The test's text over a background in a look.
struct Frame : ShadowedTextFrame
{
    Frame(const Vector3& background, RendererSettings::Look look)
        : ShadowedTextFrame(kWidth, kHeight, 22, 12.0f, 40.0f, "Tobin Marsk", background, look)
    {
    }
};

double readableShare(const Vector3& background, RendererSettings::Look look)
{
    // Over black in the classic look only the glyphs are lit, so this picture shows which pixels
    // belong to the text, whatever the background of the other.
    const Frame alone(Vector3(0, 0, 0), RendererSettings::Look::Classic);
    const Frame frame(background, look);
    // An ASSERT would not compile in a function that returns a value, so a missing font is
    // reported and the measuring goes on.
    EXPECT_NE(frame.font, 0) << frame.display.error();
    const FrameStats::TextContrast c =
        FrameStats::textContrastOverSurroundings(frame.rgb.data(), alone.rgb.data(), kWidth, kHeight, kWhiteLevels);
    // A share taken from hardly any pixels would prove little, so 200 or fewer fail the case
    // whatever its bounds.
    EXPECT_GT(c.textPixels, 200);
    return c.readableShare();
}

} // namespace

TEST(TextShadowContrast, ShadowMakesWhiteTextReadableOverAnyPicture)
{
    struct Case
    {
        const char* what;
        Vector3 background;
        RendererSettings::Look look;
        double atLeast, atMost;
    };
    // Equal bounds demand an exact share, while 0.98 allows a few stray pixels: of 1000 text
    // pixels, 980 must be readable.
    const Case cases[] = {
        {"classic over white", Vector3(1, 1, 1), RendererSettings::Look::Classic, 0.0, 0.0},
        {"classic over pale grey", Vector3(0.75f, 0.75f, 0.75f), RendererSettings::Look::Classic, 0.0, 0.0},
        {"classic over black", Vector3(0, 0, 0), RendererSettings::Look::Classic, 1.0, 1.0},
        {"remastered over white", Vector3(1, 1, 1), RendererSettings::Look::Remastered, 0.98, 1.0},
        {"remastered over pale yellow", Vector3(1.0f, 0.95f, 0.6f), RendererSettings::Look::Remastered, 0.98, 1.0},
        {"remastered over black", Vector3(0, 0, 0), RendererSettings::Look::Remastered, 1.0, 1.0},
    };
    for (const Case& c : cases)
    {
        const double share = readableShare(c.background, c.look);
        EXPECT_GE(share, c.atLeast) << c.what;
        EXPECT_LE(share, c.atMost) << c.what;
    }
}
