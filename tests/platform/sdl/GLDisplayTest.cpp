/*
 * Draws through GLDisplay on a real SDL window and judges the result by the pixels read back, by
 * OpenGL and SDL state, and by the messages raised. Fixture tests share one pattern: SetUp opens a
 * 160 x 120 window, the test draws, read() copies the frame into pixels, and at() and ink() look
 * only at that copy, so each new drawing needs another read(). The full-screen and window tests
 * build their own window and display, because the full-screen kind, presenter, aspect and size are
 * chosen before createWindow. A MessageLog stands in for message boxes throughout, and its fixed
 * answer decides what happens when a full-screen mode is refused.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <SDL.h>
#include <GL/gl.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sdl/GLDisplay.h"
#include "platform/sdl/SdlEvents.h"
#include "platform/sdl/SdlWindow.h"
#include "display/GlyphFont.h"
#include "core/MessageBox.h"
#include "tests/support/InkBox.h"
#include "tests/support/ResizeWindow.h"

// Reads pixels back from a real window with Mesa's OpenGL; run under a virtual X server
// (xvfb-run). Without a display every test here is skipped with a message.

namespace
{

// An unset variable and an empty one both count as no display. Only the variable is looked at; no
// connection is tried.
bool haveDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && display[0] != '\0';
}

// Collects messages instead of showing boxes, answering questions with a fixed answer.
struct MessageLog
{
    struct Entry
    {
        std::string caption, text;
        bool question;
        MessageBox::Icon icon;
    };
    std::vector<Entry> entries;
    // The hook in force before this log. The destructor puts it back, so a log covers only its own
    // lifetime and leaves nothing behind for the next test.
    MessageBox::Hook previous;
    explicit MessageLog(bool answer)
    {
        // The hook captures this, so the log must stay where it was built: a copied or moved log
        // would leave the hook writing to the old object.
        previous = MessageBox::setHook(
            [this, answer](const MessageBox::Message& m)
            {
                entries.push_back({m.caption, m.text, m.question, m.icon});
                // The same answer goes back for plain notices too; the question flag in the entry
                // tells the two apart.
                return answer;
            });
    }
    ~MessageLog() { MessageBox::setHook(std::move(previous)); }
};

struct Rgb
{
    int r, g, b;
};

// Members are built in the order written and destroyed in reverse. The window therefore exists
// before the display that is built on it and outlives it, and the message hook is in place before
// SetUp opens the window.
class GLDisplayFixture : public ::testing::Test
{
protected:
    static constexpr int32_t kWidth = 160;
    static constexpr int32_t kHeight = 120;

    SdlWindow displayWindow;

    GLDisplay display{displayWindow};
    // Answers no to questions. TearDown turns each recorded message into a failure, so a test that
    // expects messages cannot use this fixture.
    MessageLog messages{false};
    std::vector<uint8_t> pixels;

    void SetUp() override
    {
        // Skipping here leaves out the test body, but GoogleTest still calls TearDown, so
        // shutdown() also runs on a display that never opened a window.
        if (!haveDisplay())
            GTEST_SKIP() << "no X display (run the tests under xvfb-run)";
        display.configure(kWidth, kHeight, 0.8f, 32, false);
        ASSERT_TRUE(display.createWindow());
        // Three bytes a pixel with no padding between rows, 160 * 120 * 3 = 57600 in all.
        // readPixels gets a bare pointer, so the buffer must have its full size beforehand.
        pixels.assign(static_cast<size_t>(kWidth) * kHeight * 3, 0);
    }
    void TearDown() override
    {
        // Closing comes before the log is examined, so messages raised while shutting down count
        // as failures too.
        display.shutdown();
        for (const auto& m : messages.entries)
            ADD_FAILURE() << "unexpected message: " << m.caption << ": " << m.text;
    }

    // A failed assertion returns from this helper only: the test is marked as failed but runs on
    // with the pixels of the read before.
    void read() { ASSERT_TRUE(display.readPixels(pixels.data())); }
    Rgb at(int x, int y) const
    {
        // Row 0 is the top of the picture. Pixel (3, 2) starts at byte (2 * 160 + 3) * 3 = 969;
        // the coordinates are not checked against the window.
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * kWidth + x) * 3];
        return {p[0], p[1], p[2]};
    }
    // Fills the window with one colour through a gradient quad (points 0 .. width, 0 .. height).
    void fill(float r, float g, float b)
    {
        const Vector3 c(r, g, b);
        // The sizes count corner points, and n points cover n - 1 pixels. It takes 161 points to
        // reach column 159; with kWidth the last column would keep its old colour.
        display.drawGradientQuad(0, 0, kWidth + 1, kHeight + 1, &c, &c, &c, &c);
    }
    // Bounding box of the pixels that are not black.
    InkBox ink() const
    {
        // One step in a single channel already counts as ink, so the frame must have been cleared
        // to pure black before the drawing under test.
        return inkBox(kWidth, kHeight,
                      [this](int x, int y)
                      {
                          const Rgb c = at(x, y);
                          return c.r + c.g + c.b > 0;
                      });
    }
};

TEST_F(GLDisplayFixture, WindowAndInitialOpenGLState)
{
    int w = 0, h = 0;
    SDL_GetWindowSize(displayWindow.sdlWindow(), &w, &h);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    EXPECT_STREQ(SDL_GetWindowTitle(displayWindow.sdlWindow()), "Quorvinal");
    EXPECT_EQ(display.width(), kWidth);
    EXPECT_EQ(display.height(), kHeight);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled()) << "the screen saver stays off while the demo runs";

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], kWidth);
    EXPECT_EQ(viewport[3], kHeight);
    // Pixels from the top-left corner, y down: x' = 2x/W - 1, y' = 1 - 2y/H.
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    // OpenGL stores matrices column by column: entries 0 and 5 scale x and y, 12 and 13 shift
    // them. At the right edge x = 160 gives 160 * 2 / 160 - 1 = 1, and at the bottom y = 120 gives
    // 1 - 2 = -1.
    EXPECT_FLOAT_EQ(projection[0], 2.0f / kWidth);
    EXPECT_FLOAT_EQ(projection[5], -2.0f / kHeight);
    EXPECT_FLOAT_EQ(projection[12], -1.0f);
    EXPECT_FLOAT_EQ(projection[13], 1.0f);
    GLfloat modelView[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    // Entries 0, 5, 10 and 15 are the diagonal, so this asks for the identity matrix: drawing
    // coordinates are pixels with no further transform.
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(modelView[i], i % 5 == 0 ? 1.0f : 0.0f);
    GLfloat clearColour[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    EXPECT_FLOAT_EQ(clearColour[3], 0.5f);
    GLint shading = 0;
    glGetIntegerv(GL_SHADE_MODEL, &shading);
    EXPECT_EQ(shading, GL_SMOOTH);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(GLDisplayFixture, GradientQuadsCoverTheirBlockAndMeetTheirNeighbours)
{
    display.clear(Vector3(0.0f, 0.0f, 0.0f));
    const Vector3 red(1.0f, 0.0f, 0.0f);
    // Six sample points across and four down: corner pixels 10 .. 15 and 5 .. 8, so the block
    // fills the pixels between its corner points, 10 .. 14 and 5 .. 7.
    display.drawGradientQuad(10, 5, 6, 4, &red, &red, &red, &red);
    read();
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
        {
            const bool inside = x >= 10 && x <= 14 && y >= 5 && y <= 7;
            EXPECT_EQ(at(x, y).r, inside ? 255 : 0) << x << ", " << y;
        }

    // Blocks that share a corner column or row neither leave a gap nor overlap: with additive
    // blending an overlap would show twice as bright.
    display.clear(Vector3(0.0f, 0.0f, 0.0f));
    display.setBlendMode(Display::BlendMode::Additive);
    const Vector3 grey(0.4f, 0.4f, 0.4f);
    // Nine corner points at a step of eight: the first block has corners 20 .. 28 and the next
    // starts at 28. Three blocks fill pixels 20 .. 43 across and 30 .. 53 down.
    for (int by = 0; by < 3; ++by)
        for (int bx = 0; bx < 3; ++bx)
            display.drawGradientQuad(20 + bx * 8, 30 + by * 8, 9, 9, &grey, &grey, &grey, &grey);
    display.setBlendMode(Display::BlendMode::Off);
    read();
    for (int y = 28; y < 56; ++y)
        for (int x = 18; x < 46; ++x)
        {
            // A grey of 0.4 is 102 of 255. A doubled seam would read 204 and a gap 0, both far
            // outside the tolerance of one.
            const bool inside = x >= 20 && x < 44 && y >= 30 && y < 54;
            EXPECT_NEAR(at(x, y).g, inside ? 102 : 0, 1) << x << ", " << y;
        }
}

// A quad one pixel across covers its pixels (the outlines that show how a frame is made are
// drawn so), batched or not, where corner to corner would cover nothing.
TEST_F(GLDisplayFixture, AQuadOnePixelAcrossCoversItsPixels)
{
    // Both drawing paths must meet the same expectations, so that switching batching never changes
    // which pixels a thin quad covers.
    for (bool batching : {true, false})
    {
        SCOPED_TRACE(batching ? "batched" : "one by one");
        display.setBatching(batching);
        display.clear(Vector3(0.0f, 0.0f, 0.0f));
        const Vector3 red(1.0f, 0.0f, 0.0f);
        display.drawGradientQuad(10, 5, 6, 1, &red, &red, &red, &red);  // a row, corner to corner: 10 .. 14
        display.drawGradientQuad(30, 20, 1, 4, &red, &red, &red, &red); // a column: 20 .. 22
        display.drawGradientQuad(50, 50, 1, 1, &red, &red, &red, &red); // a dot
        read();
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x)
            {
                const bool inside =
                    (y == 5 && x >= 10 && x <= 14) || (x == 30 && y >= 20 && y <= 22) || (x == 50 && y == 50);
                EXPECT_EQ(at(x, y).r, inside ? 255 : 0) << x << ", " << y;
            }
    }
    display.setBatching(true);
}

TEST_F(GLDisplayFixture, GradientCornersCarryTheirColours)
{
    display.clear(Vector3(0.0f, 0.0f, 0.0f));
    const Vector3 red(1, 0, 0), green(0, 1, 0), blue(0, 0, 1), white(1, 1, 1);
    // The colours go clockwise from the top left: red, green, blue at the bottom right, white at
    // the bottom left. With 65 points a side the quad fills pixels 0 .. 63.
    display.drawGradientQuad(0, 0, 65, 65, &red, &green, &blue, &white);
    read();
    // Near each corner its own colour dominates; across the top red fades into green.
    const Rgb tl = at(0, 0), tr = at(63, 0), br = at(63, 63), bl = at(0, 63);
    // Pixel centres lie half a pixel inside the corner, so even the corner pixel holds a trace of
    // its neighbours' colours; hence limits and not exact values.
    EXPECT_GT(tl.r, 240);
    EXPECT_LT(tl.g, 15);
    EXPECT_GT(tr.g, 240);
    EXPECT_LT(tr.r, 15);
    EXPECT_GT(br.b, 240);
    EXPECT_GT(bl.r, 240);
    EXPECT_GT(bl.g, 240);
    EXPECT_GT(bl.b, 240);
    for (int x = 1; x < 64; ++x)
        EXPECT_LE(at(x, 0).r, at(x - 1, 0).r);
    // The centre of pixel 32 lies at 32.5 of 64, so red has dropped to 255 * (1 - 32.5 / 64),
    // about 125. The tolerance leaves room for the little that the lower corners add half a row
    // down.
    EXPECT_NEAR(at(32, 0).r, 125, 6);
}

TEST_F(GLDisplayFixture, FadesAndDarkening)
{
    struct Case
    {
        float opacity;
        int expected; // of a 0.6 grey (153)
    };
    // A fade leaves 153 * (1 - opacity): at 0.5 that is 76.5, which the tolerance of one accepts
    // rounded either way. An opacity of 2.5 must act like 1, giving black and no wrapped or
    // negative colour.
    const Case cases[] = {{0.0f, 153}, {0.5f, 77}, {1.0f, 0}, {2.5f, 0}};
    for (const Case& c : cases)
    {
        // Each case starts from a fresh fill, because a fade works on what is already in the
        // window and the cases would otherwise add up.
        fill(0.6f, 0.6f, 0.6f);
        display.fadeScreen(c.opacity);
        read();
        // The samples include all four corners, so a fade that missed the last column or row would
        // be noticed.
        for (int y : {0, kHeight / 2, kHeight - 1})
            for (int x : {0, kWidth / 2, kWidth - 1})
                EXPECT_NEAR(at(x, y).r, c.expected, 1) << "opacity " << c.opacity << " at " << x << ", " << y;
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
    }

    // darkenRect covers the pixels x .. x + w - 1 and y .. y + h - 1.
    fill(1.0f, 1.0f, 1.0f);
    // Here the sizes count pixels and not corner points: a width of 10 from 8 ends at pixel 17,
    // where a gradient quad of width 10 would end at 16.
    display.darkenRect(8, 4, 10, 6, 1.0f);
    read();
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 24; ++x)
        {
            const bool inside = x >= 8 && x < 18 && y >= 4 && y < 10;
            EXPECT_EQ(at(x, y).g, inside ? 0 : 255) << x << ", " << y;
        }
    GLint source = 0, destination = 0;
    // OpenGL keeps the factors last set even while blending is disabled, so they can still be
    // asked for after the rectangle is drawn.
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
}

TEST_F(GLDisplayFixture, BlendModes)
{
    // The state is queried with no drawing in between, so the mode must reach OpenGL during the
    // call and not wait for the next quad.
    display.setBlendMode(Display::BlendMode::Additive);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    EXPECT_EQ(source, GL_ONE);
    EXPECT_EQ(destination, GL_ONE);
    display.setBlendMode(Display::BlendMode::Off);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(GLDisplayFixture, AdditiveTexturedQuadWithTint)
{
    // A 2 x 2 texture of one colour, so linear filtering gives exactly that colour.
    uint8_t texels[2 * 2 * 4];
    for (int i = 0; i < 4; ++i)
    {
        texels[i * 4 + 0] = 128;
        texels[i * 4 + 1] = 200;
        texels[i * 4 + 2] = 255;
        texels[i * 4 + 3] = 255;
    }
    const int32_t texture = display.uploadTexture(2, 2, texels);
    EXPECT_GT(texture, 0);
    GLint filter = 0;
    // This query concerns the texture bound at the moment, so it relies on uploadTexture leaving
    // the new one bound. The filter matters because OpenGL's default for shrinking expects
    // mipmaps, and a texture lacking them would not be sampled.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR);

    fill(0.25f, 0.25f, 0.25f);
    display.setBlendMode(Display::BlendMode::Additive);
    const Vector3 tint(1.0f, 0.5f, 1.0f);
    display.drawTexturedQuad(20, 10, 9, 9, texture, &tint);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "texturing only around the quad";
    EXPECT_TRUE(glIsEnabled(GL_BLEND)) << "blending is the caller's choice";
    display.setBlendMode(Display::BlendMode::Off);
    read();
    // background + texel x tint, clamped: 64 + 128, 64 + 100, 64 + 255 -> 255.
    const Rgb inside = at(24, 14);
    EXPECT_NEAR(inside.r, 192, 2);
    EXPECT_NEAR(inside.g, 164, 2);
    EXPECT_EQ(inside.b, 255);
    EXPECT_NEAR(at(19, 14).r, 64, 1);
    EXPECT_NEAR(at(28, 14).r, 64, 1); // the quad's pixels are 20 .. 27
    EXPECT_NEAR(at(27, 17).r, 192, 2);
}

// The measured width is where the pen ends: text drawn in two parts, the second at the first's
// width, gives the same pixels as the whole text at once.
TEST_F(GLDisplayFixture, TextWidthIsWhereThePenEnds)
{
    const int32_t font = display.createFont("Arial", 20, true, false, false);
    ASSERT_NE(font, 0);
    EXPECT_EQ(display.textWidth(font, ""), 0);
    // The same font asked for directly from GlyphFont, as a second opinion on the widths. That
    // comparison is left out when no such font is found.
    const GlyphFont* glyphs = GlyphFont::byId(GlyphFont::acquire("Arial", 20, true, false));
    // The parts end in different ways on purpose: a trailing space leaves no ink but must still
    // move the pen, or the second half would start too far left.
    for (const char* first : {"pre", "Kavendor ", "\"Tick", "W"})
    {
        const std::string whole = std::string(first) + "sents-tock";
        display.clear(Vector3(0.0f, 0.0f, 0.0f));
        display.drawText(5.0f, 40.0f, font, whole.c_str(), Vector3(1.0f, 1.0f, 1.0f));
        read();
        // A copy is needed, since the next read() overwrites pixels.
        const std::vector<uint8_t> once = pixels;
        display.clear(Vector3(0.0f, 0.0f, 0.0f));
        display.drawText(5.0f, 40.0f, font, first, Vector3(1.0f, 1.0f, 1.0f));
        display.drawText(5.0f + static_cast<float>(display.textWidth(font, first)), 40.0f, font, "sents-tock",
                         Vector3(1.0f, 1.0f, 1.0f));
        read();
        EXPECT_EQ(once, pixels) << first;
        // Two black frames would also compare equal; this makes sure that text was really drawn.
        EXPECT_FALSE(ink().empty());
        if (glyphs != nullptr)
        {
            EXPECT_EQ(display.textWidth(font, first), glyphs->textWidth(first));
        }
    }
    // Measuring leaves blending off with the factors zero and one.
    display.setBlendMode(Display::BlendMode::Additive);
    display.textWidth(font, "x");
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint source = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    EXPECT_EQ(source, GL_ZERO);
}

TEST_F(GLDisplayFixture, TextStandsOnItsBaseline)
{
    const int32_t font = display.createFont("Arial", 20, true, false, false);
    ASSERT_NE(font, 0);
    display.clear(Vector3(0.0f, 0.0f, 0.0f));
    display.drawText(10.0f, 30.0f, font, "HE", Vector3(1.0f, 1.0f, 1.0f));
    read();
    const InkBox box = ink();
    ASSERT_FALSE(box.empty());
    EXPECT_EQ(box.bottom, 29) << "capitals end on the row just above the baseline";
    // With the lowest ink on row 29, a top between 14 and 17 means capitals 13 to 16 rows tall.
    EXPECT_GE(box.top, 30 - 16);
    EXPECT_LE(box.top, 30 - 13);
    EXPECT_GE(box.left, 10);
    EXPECT_LE(box.left, 12);
    // The last ink must lie before the pen's end position, with at most two empty columns between
    // them, the space that belongs to the E.
    EXPECT_LT(box.right, 10 + display.textWidth(font, "HE"));
    EXPECT_GT(box.right, 10 + display.textWidth(font, "HE") - 4);

    // Drawing text leaves the blend state as it was.
    display.setBlendMode(Display::BlendMode::Additive);
    display.drawText(10.0f, 30.0f, font, "HE", Vector3(1.0f, 1.0f, 1.0f));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint source = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    EXPECT_EQ(source, GL_ONE);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    display.setBlendMode(Display::BlendMode::Off);

    // Coloured text keeps its colour.
    display.clear(Vector3(0.0f, 0.0f, 0.0f));
    display.drawText(10.0f, 30.0f, font, "H", Vector3(1.0f, 0.0f, 0.0f));
    read();
    const InkBox red = ink();
    ASSERT_FALSE(red.empty());
    // The whole box is scanned, blank pixels and glyph edges included: no green may appear
    // anywhere, so the tint must apply to partly covered pixels too.
    for (int y = red.top; y <= red.bottom; ++y)
        for (int x = red.left; x <= red.right; ++x)
            EXPECT_EQ(at(x, y).g, 0);
}

TEST_F(GLDisplayFixture, CentredTextTooWideForTheWindowDrawsNothing)
{
    const int32_t font = display.createFont("Arial", 20, true, false, false);
    ASSERT_NE(font, 0);
    display.clear(Vector3(0.0f, 0.0f, 0.0f));
    display.drawCentredText(60.0f, font, "presents", Vector3(1.0f, 1.0f, 1.0f));
    read();
    const InkBox box = ink();
    ASSERT_FALSE(box.empty());
    const int32_t w = display.textWidth(font, "presents");
    const int32_t x = (kWidth - w) / 2;
    // The ink may begin up to two pixels right of the computed start, because a glyph can have
    // blank columns before its first ink.
    EXPECT_GE(box.left, x);
    EXPECT_LE(box.left, x + 2);
    EXPECT_LT(box.right, x + w);

    const char* wide = "presents presents presents";
    // Guards the case itself: if the text did fit, the empty window expected below would mean
    // something else.
    ASSERT_GT(display.textWidth(font, wide), kWidth);
    display.clear(Vector3(0.0f, 0.0f, 0.0f));
    // A text 200 pixels wide would start at (160 - 200) / 2 = -20. OpenGL draws no bitmaps from a
    // raster position outside the view, so the whole line vanishes, including the part that would
    // have been visible.
    display.drawCentredText(60.0f, font, wide, Vector3(1.0f, 1.0f, 1.0f));
    read();
    EXPECT_TRUE(ink().empty()) << "the start lies left of the window: an invalid raster position";
}

TEST_F(GLDisplayFixture, BatchedQuadsGiveTheSamePixelsAsSingleQuads)
{
    // Overlapping quads of many colours, more than one batch of them, with a darkened
    // rectangle in between: order and coverage must not change.
    auto drawScene = [this]()
    {
        display.clear(Vector3(0.1f, 0.2f, 0.3f));
        // The seed is local and fixed, so each call of drawScene produces the same quads and the
        // two runs can be compared byte by byte.
        uint32_t seed = 12345;
        auto next = [&seed](uint32_t n)
        {
            // Unsigned arithmetic wraps by definition, which the generator relies on. The lowest
            // eight bits are dropped because in generators of this kind the low bits repeat after
            // short periods.
            seed = seed * 1664525u + 1013904223u;
            return static_cast<int32_t>((seed >> 8) % n);
        };
        // The extra 900 quads make the batch fill up once and leave a partly filled rest, so both
        // ways of emptying it are used. The count must also exceed 3000, or the dark rectangle
        // below would never be drawn.
        for (int i = 0; i < GLDisplay::kBatchQuads + 900; ++i)
        {
            // The rectangle must darken the quads drawn before it and lie under the later ones, so
            // waiting quads have to be drawn first.
            if (i == 3000)
                display.darkenRect(30, 20, 50, 40, 0.7f);
            // C++ does not fix the order in which these arguments are evaluated. That does no
            // harm, as both runs go through the same compiled code; only equality between them is
            // tested, not particular colours.
            const Vector3 a(next(256) / 255.0f, next(256) / 255.0f, next(256) / 255.0f);
            const Vector3 b(next(256) / 255.0f, next(256) / 255.0f, next(256) / 255.0f);
            // x runs from -5 to 164 and y from -5 to 124, so some quads cross the window's edge or
            // lie outside it, and clipping is compared as well.
            const int32_t x = next(kWidth + 10) - 5, y = next(kHeight + 10) - 5;
            const int32_t w = 2 + next(20), h = 2 + next(20);
            display.drawGradientQuad(x, y, w, h, &a, &b, &a, &b);
        }
    };
    display.setBatching(false);
    drawScene();
    read();
    const std::vector<uint8_t> single = pixels;
    display.setBatching(true);
    drawScene();
    read();
    // Differences are counted, so a failure reports one number and does not print two whole
    // pictures.
    size_t differing = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
        differing += pixels[i] != single[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u);
}

TEST_F(GLDisplayFixture, EscapeAndTheCloseButtonPostTheQuitEvent)
{
    auto quitWaiting = []()
    {
        SDL_PumpEvents();
        SDL_Event e;
        bool quit = false;
        // The loop runs until the queue is empty and does not stop at the first quit, so leftovers
        // of one check cannot reach the next.
        while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
            quit = quit || e.type == SDL_QUIT;
        return quit;
    };
    quitWaiting(); // drop whatever the window produced so far

    SDL_Event key;
    SDL_zero(key);
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_a;
    // The event is handed over directly and never queued, so a quit event found afterwards can
    // only come from the handler.
    EXPECT_FALSE(SdlEvents(displayWindow).handleEvent(key));
    EXPECT_FALSE(quitWaiting()) << "other keys do not end the demo";

    key.key.keysym.sym = SDLK_ESCAPE;
    EXPECT_TRUE(SdlEvents(displayWindow).handleEvent(key));
    EXPECT_TRUE(quitWaiting());

    SDL_Event close;
    SDL_zero(close);
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    EXPECT_TRUE(SdlEvents(displayWindow).handleEvent(close));
    EXPECT_TRUE(quitWaiting());

    SDL_Event other;
    SDL_zero(other);
    other.type = SDL_WINDOWEVENT;
    // The same event type as the close button with another sub-event: the handler must look at
    // window.event and not at the type alone.
    other.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    EXPECT_FALSE(SdlEvents(displayWindow).handleEvent(other));
    EXPECT_FALSE(quitWaiting());
}

TEST(GLDisplayFullscreen, ARefusedModeAsksAndYesOpensAWindow)
{
    if (!haveDisplay())
        GTEST_SKIP() << "no X display (run the tests under xvfb-run)";
    // 200 x 150 is no mode of any screen; the virtual X server offers only its own size.
    MessageLog messages(true);
    SdlWindow displayWindow;
    // Must be set before createWindow. The default kind covers the desktop without changing the
    // mode, so it would never raise the question.
    displayWindow.setFullscreenKind(SdlWindow::Fullscreen::ModeSwitch);
    GLDisplay display{displayWindow};
    display.configure(200, 150, 0.8f, 32, true);
    ASSERT_TRUE(display.createWindow());
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_TRUE(messages.entries[0].question);
    EXPECT_EQ(messages.entries[0].caption, "Error");
    EXPECT_EQ(messages.entries[0].text,
              "The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. Use Windowed Mode Instead?");
    // Reports what was obtained, not what configure asked for: after the yes the display counts as
    // windowed.
    EXPECT_FALSE(display.fullscreen());
    int w = 0, h = 0;
    SDL_GetWindowSize(displayWindow.sdlWindow(), &w, &h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 150);
    EXPECT_FALSE(SDL_GetWindowFlags(displayWindow.sdlWindow()) & SDL_WINDOW_FULLSCREEN);
    display.shutdown();
    EXPECT_EQ(displayWindow.sdlWindow(), nullptr);
}

TEST(GLDisplayFullscreen, ARefusedModeAndNoEndsTheProgram)
{
    if (!haveDisplay())
        GTEST_SKIP() << "no X display (run the tests under xvfb-run)";
    MessageLog messages(false);
    SdlWindow displayWindow;
    displayWindow.setFullscreenKind(SdlWindow::Fullscreen::ModeSwitch);
    GLDisplay display{displayWindow};
    display.configure(200, 150, 0.8f, 32, true);
    EXPECT_FALSE(display.createWindow());
    // The no to the question leads to a second message, a plain notice, and createWindow gives up.
    ASSERT_EQ(messages.entries.size(), 2u);
    EXPECT_TRUE(messages.entries[0].question);
    EXPECT_FALSE(messages.entries[1].question);
    EXPECT_EQ(messages.entries[1].caption, "ERROR");
    EXPECT_EQ(messages.entries[1].text, "Program Will Now Close.");
    EXPECT_EQ(messages.entries[0].icon, MessageBox::Icon::Warning);
    EXPECT_EQ(messages.entries[1].icon, MessageBox::Icon::Stop);
    // No shutdown() was called here: a createWindow that fails must itself leave no window behind.
    EXPECT_EQ(displayWindow.sdlWindow(), nullptr);
    EXPECT_FALSE(displayWindow.isOpen());
}

TEST(GLDisplayFullscreen, AnOfferedModeIsUsedWithTheCursorHidden)
{
    if (!haveDisplay())
        GTEST_SKIP() << "no X display (run the tests under xvfb-run)";
    // The screen's own mode is always offered.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    SDL_DisplayMode desktop;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    // Answers no, so a refusal would make createWindow fail and not slip through as a window.
    MessageLog messages(false);
    SdlWindow displayWindow;
    displayWindow.setFullscreenKind(SdlWindow::Fullscreen::ModeSwitch);
    GLDisplay display{displayWindow};
    display.configure(desktop.w, desktop.h, 0.8f, 32, true);
    ASSERT_TRUE(display.createWindow());
    EXPECT_TRUE(messages.entries.empty());
    EXPECT_TRUE(display.fullscreen());
    EXPECT_TRUE(SDL_GetWindowFlags(displayWindow.sdlWindow()) & SDL_WINDOW_FULLSCREEN);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    display.shutdown();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    // Balances the SDL_InitSubSystem above. SDL counts these calls, so video stays up past
    // display.shutdown() and the cursor can still be queried.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Full screen by default covers the desktop as it is: no mode change, no question, the picture
// as large as the screen, the cursor hidden; leaving it brings the window and the cursor back.
TEST(GLDisplayFullscreen, DesktopFullScreenFillsTheScreenWithThePicture)
{
    if (!haveDisplay())
        GTEST_SKIP() << "no X display (run the tests under xvfb-run)";
    MessageLog messages(false);
    SdlWindow window;
    GLDisplay display{window};
    display.configure(200, 150, 0.8f, 32, true);
    ASSERT_TRUE(display.createWindow());
    EXPECT_TRUE(messages.entries.empty());
    int32_t w = 0, h = 0;
    window.drawableSize(w, h);
    // The screen has to be larger than the 200 x 150 asked for, otherwise this could not tell a
    // picture that fills the screen from one of the configured size.
    EXPECT_GT(w, 200);
    EXPECT_EQ(display.width(), w);
    EXPECT_EQ(display.height(), h);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);

    window.toggleFullscreen(); // what Alt-Enter does
    // The size is checked only after clear(), which begins the next frame; by then the display
    // must have followed the window back to its configured 200 x 150.
    display.clear(Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(display.width(), 200);
    EXPECT_EQ(display.height(), 150);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    display.shutdown();
}

// The composed picture reaches the window at presentPicture, once a frame, and not as a side
// effect of other drawing: what is drawn after it lies over it.
TEST(GLDisplayWindow, TheComposedPictureIsShownWhenPresented)
{
    if (!haveDisplay())
        GTEST_SKIP() << "no X display (run the tests under xvfb-run)";
    MessageLog messages(false);
    SdlWindow window;
    GLDisplay display{window};
    display.setPresenter(GLDisplay::Presenter::Composed);
    display.configure(64, 48, 0.8f, 32, false);
    ASSERT_TRUE(display.createWindow());
    std::vector<uint8_t> pixels(64 * 48 * 3);
    const auto at = [&pixels](int32_t x, int32_t y)
    {
        return &pixels[(static_cast<size_t>(y) * 64 + x) * 3];
    };
    display.clear(Vector3(0.0f, 0.0f, 0.0f));
    const Vector3 red(1.0f, 0.0f, 0.0f);
    display.drawGradientQuad(0, 0, 64, 48, &red, &red, &red, &red);
    // Drawn straight to the window while the picture is still held back; it must not bring the
    // picture out with it.
    display.darkenRect(0, 0, 8, 8, 0.5f);
    ASSERT_TRUE(display.readPixels(pixels.data()));
    EXPECT_EQ(at(32, 24)[0], 0) << "not shown before it is presented";
    display.presentPicture();
    // Half of 255 gives 128. The earlier darkening lies beneath the presented picture and must not
    // count: if it did, about 64 would remain.
    display.darkenRect(0, 0, 8, 8, 0.5f);
    ASSERT_TRUE(display.readPixels(pixels.data()));
    EXPECT_EQ(at(32, 24)[0], 255);
    EXPECT_EQ(at(32, 24)[1], 0);
    EXPECT_NEAR(at(2, 2)[0], 128, 1) << "drawn over the picture after it";
    // Drawing the picture again would cover the dark rectangle and turn this corner back to 255.
    display.presentPicture(); // a second time in the frame: the picture is not drawn again
    ASSERT_TRUE(display.readPixels(pixels.data()));
    EXPECT_NEAR(at(2, 2)[0], 128, 1);
    display.shutdown();
}

// A resized window: the next frame has the new size, with fonts and the composed image to match.
TEST(GLDisplayWindow, TheNextFrameFollowsANewWindowSize)
{
    if (!haveDisplay())
        GTEST_SKIP() << "no X display (run the tests under xvfb-run)";
    MessageLog messages(false);
    SdlWindow window;
    GLDisplay display{window};
    display.setPresenter(GLDisplay::Presenter::Composed);
    display.configure(320, 240, 0.8f, 32, false);
    ASSERT_TRUE(display.createWindow());
    const int32_t layout = display.layoutCount();
    EXPECT_FALSE(resizeWindow(window, 480, 200));
    // The size is read anew for each quad, so the frames stay valid whichever of them first sees
    // the new size.
    for (int i = 0; i < 3; ++i)
    { // the frames before and after: no crash, the size kept
        display.clear(Vector3(0.0f, 0.0f, 0.0f));
        const Vector3 red(1.0f, 0.0f, 0.0f);
        display.drawGradientQuad(0, 0, display.width(), display.height(), &red, &red, &red, &red);
        display.presentPicture();
        display.swapBuffers();
    }
    EXPECT_EQ(display.width(), 480);
    EXPECT_EQ(display.height(), 200);
    // Only a rise is required: the layout may be redone more than once on the way to the new size.
    EXPECT_GT(display.layoutCount(), layout);
    // The whole new picture is drawn.
    display.clear(Vector3(0.0f, 0.0f, 0.0f));
    const Vector3 red(1.0f, 0.0f, 0.0f);
    display.drawGradientQuad(0, 0, 480, 200, &red, &red, &red, &red);
    display.presentPicture();
    std::vector<uint8_t> pixels(480 * 200 * 3);
    ASSERT_TRUE(display.readPixels(pixels.data()));
    // The last pixel of the last row, (199 * 480 + 479) * 3. In the composed picture it must be
    // red although the quad was given 480 points across and not 481.
    EXPECT_EQ(pixels[(199 * 480 + 479) * 3], 255);
    display.shutdown();
}

// Each new window size makes the text's fonts anew (the demo makes five per height); those of
// the sizes before are given back, so text stays on screen through any number of new sizes.
TEST(GLDisplayWindow, TextStaysOnScreenThroughManyNewWindowSizes)
{
    if (!haveDisplay())
        GTEST_SKIP() << "no X display (run the tests under xvfb-run)";
    MessageLog messages(false);
    SdlWindow window;
    GLDisplay display{window};
    display.configure(320, 240, 0.8f, 32, false);
    ASSERT_TRUE(display.createWindow());
    // The sizes go from 320 x 240 to 412 x 332. With five fonts each, 120 fonts are made in all,
    // enough to show if the old ones were kept.
    for (int32_t step = 0; step < 24; ++step)
    {
        const int32_t width = 320 + 4 * step;
        const int32_t height = 240 + 4 * step;
        resizeWindow(window, width, height);
        display.clear(Vector3(0.0f, 0.0f, 0.0f));
        display.swapBuffers();
        // The fonts below are sized from this height, so the display must have taken up the new
        // size first.
        ASSERT_EQ(display.height(), height);
        int32_t fonts[5] = {};
        for (int32_t k = 0; k < 5; ++k)
        {
            // At height 240 the sizes are 20, 22, 24, 26 and 28; at 332 they are 27 to 35. Zero is
            // the id of a font that could not be made.
            fonts[k] = display.createFont("Arial", height / 12 + 2 * k, true, false, false);
            ASSERT_NE(fonts[k], 0) << "size " << step;
        }
        display.clear(Vector3(0.0f, 0.0f, 0.0f));
        // Uses the font made last, the first to suffer if fonts ran out.
        display.drawText(10.0f, static_cast<float>(height / 2), fonts[4], "HE", Vector3(1.0f, 1.0f, 1.0f));
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
        ASSERT_TRUE(display.readPixels(pixels.data()));
        // Counts channel bytes, three to a pixel, so more than 30 means at least 11 bright pixels.
        EXPECT_GT(std::count_if(pixels.begin(), pixels.end(), [](uint8_t v) { return v > 128; }), 30)
            << "size " << step;
    }
    // The text after the check is evaluated only when it fails, which is when there is a first
    // entry to read.
    EXPECT_TRUE(messages.entries.empty()) << messages.entries.front().text;
    display.shutdown();
}

// The classic picture between black bars on a wide window.
TEST(GLDisplayWindow, TheClassicAspectIsPillarboxed)
{
    if (!haveDisplay())
        GTEST_SKIP() << "no X display (run the tests under xvfb-run)";
    MessageLog messages(false);
    SdlWindow window;
    GLDisplay display{window};
    display.setAspect(GLDisplay::Aspect::Classic);
    // At height 150 the classic 4:3 picture is 200 wide, which leaves 400 - 200 = 200 columns, 100
    // on each side.
    display.configure(400, 150, 0.8f, 32, false);
    ASSERT_TRUE(display.createWindow());
    EXPECT_EQ(display.width(), 200);
    EXPECT_EQ(display.height(), 150);
    EXPECT_EQ(display.viewportX(), 100);
    display.clear(Vector3(0.0f, 0.0f, 0.0f));
    display.fadeScreen(0.0f);
    const Vector3 white(1.0f, 1.0f, 1.0f);
    // Drawing coordinates start at the picture's own corner, not the window's. The 200 points
    // cover picture columns 0 .. 198, which are window columns 100 .. 298.
    display.drawGradientQuad(0, 0, 200, 150, &white, &white, &white, &white);
    // glReadPixels below goes past the display, so quads still waiting in a batch must be sent to
    // OpenGL first.
    display.flush();
    std::vector<uint8_t> window400(400 * 150 * 3);
    // Reads the whole window, bars included. A row is 400 * 3 = 1200 bytes, a multiple of OpenGL's
    // default alignment of four, so no padding creeps in.
    glReadPixels(0, 0, 400, 150, GL_RGB, GL_UNSIGNED_BYTE, window400.data());
    // Row 75 is halfway up, so it does not matter that OpenGL returns rows from the bottom.
    // Columns 299 and 300 are not sampled, as the quad ends at 298.
    for (int32_t x : {0, 50, 99, 301, 399})
        EXPECT_EQ(window400[(75 * 400 + x) * 3], 0) << "bar at " << x;
    for (int32_t x : {101, 200, 298})
        EXPECT_EQ(window400[(75 * 400 + x) * 3], 255) << "picture at " << x;
    display.shutdown();
}

} // namespace
