#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "demo/DemoAssembly.h"
#include "platform/sdl/GLDisplay.h"
#include "platform/sdl/SdlWindow.h"
#include "display/ImageDisplay.h"
#include "raytracer/Scene.h"

// The CPU display and the OpenGL display draw the same composed timeline frames: text from the
// same glyphs at the same places, the same fades. Needs a virtual X server (xvfb-run).

namespace
{

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;

// The demo on one display: only the last scene (Balance, at "2 x 2") when asked for, so the text
// frames need no tracing.
struct Composer
{
    RendererSettings settings{.finestBlockPixels = 2};
    DemoAssembly demo;

    Composer(Display& d, bool withLastScene)
        : demo(d, settings, {},
               [withLastScene](int32_t k) {
                   return withLastScene && k == DemoAssembly::kSceneCount - 1 ? DemoScenes::make(k)
                                                                              : std::unique_ptr<Scene>();
               })
    {
    }
    bool prepare()
    {
        if (!demo.createFonts())
            return false;
        demo.createWorld();
        return true;
    }
    void frame(int32_t t) { demo.drawFrame(t); }
};

TEST(DisplayAgreement, ComposedFramesMatchPixelForPixel)
{
    const char* x = std::getenv("DISPLAY");
    if (x == nullptr || x[0] == '\0')
        GTEST_SKIP() << "no X display (run the tests under xvfb-run)";
    SdlWindow glWindow;
    GLDisplay gl{glWindow};
    gl.configure(kWidth, kHeight, 0.8f, 32, false);
    ASSERT_TRUE(gl.createWindow());
    ImageDisplay cpu;
    cpu.configure(kWidth, kHeight, 0.8f, 32, false);
    Composer onGl(gl, false), onCpu(cpu, false);
    ASSERT_TRUE(onGl.prepare());
    ASSERT_TRUE(onCpu.prepare()) << cpu.error();

    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 3);
    // The group name with "presents" being revealed, both fading out, the title and its
    // fade-out, a title card, the two-line title fading in, the credits at three moments.
    for (int32_t t : {2600, 6000, 10000, 13000, 16000, 162700, 240000, 250000, 262345})
    {
        onGl.frame(t);
        onCpu.frame(t);
        ASSERT_TRUE(gl.readPixels(pixels.data()));
        int differing = 0, lit = 0, worst = 0;
        for (int32_t py = 0; py < kHeight; ++py)
            for (int32_t px = 0; px < kWidth; ++px)
            {
                const Vector3 c = cpu.pixel(px, py);
                const float expected[3] = {c.x, c.y, c.z};
                for (int k = 0; k < 3; ++k)
                {
                    const int g = pixels[(static_cast<size_t>(py) * kWidth + px) * 3 + k];
                    const int e = static_cast<int>(std::lround(expected[k] * 255.0f));
                    const int d = std::abs(g - e);
                    worst = std::max(worst, d);
                    differing += d > 2 ? 1 : 0;
                    lit += g > 0 ? 1 : 0;
                }
            }
        EXPECT_GT(lit, 100) << "t = " << t << ": something must be drawn";
        EXPECT_EQ(differing, 0) << "t = " << t << " (largest difference " << worst << ")";
    }
    gl.shutdown();
}

// Both presenters: the traced blocks as OpenGL quads, and composed into one image.
class PresenterAgreement : public ::testing::TestWithParam<GLDisplay::Presenter>
{
};

TEST_P(PresenterAgreement, SceneFramesUnderCreditsAgreeClosely)
{
    const char* x = std::getenv("DISPLAY");
    if (x == nullptr || x[0] == '\0')
        GTEST_SKIP() << "no X display (run the tests under xvfb-run)";
    SdlWindow glWindow;
    GLDisplay gl{glWindow};
    gl.setPresenter(GetParam());
    gl.configure(kWidth, kHeight, 0.8f, 32, false);
    ASSERT_TRUE(gl.createWindow());
    ImageDisplay cpu;
    cpu.configure(kWidth, kHeight, 0.8f, 32, false);
    // One assembly per display: a scene keeps the flare textures of the display it drew on.
    Composer onGl(gl, true), onCpu(cpu, true);
    ASSERT_TRUE(onGl.prepare());
    ASSERT_TRUE(onCpu.prepare());

    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 3);
    // The last scene with the credits over it, and under the final fade.
    for (int32_t t : {272000, 309000})
    {
        onGl.frame(t);
        onCpu.frame(t);
        ASSERT_TRUE(gl.readPixels(pixels.data()));
        double total = 0.0;
        int far = 0;
        for (int32_t py = 0; py < kHeight; ++py)
            for (int32_t px = 0; px < kWidth; ++px)
            {
                const Vector3 c = cpu.pixel(px, py);
                const float expected[3] = {c.x, c.y, c.z};
                for (int k = 0; k < 3; ++k)
                {
                    const int g = pixels[(static_cast<size_t>(py) * kWidth + px) * 3 + k];
                    const int d = std::abs(g - static_cast<int>(std::lround(expected[k] * 255.0f)));
                    total += d;
                    far += d > 8 ? 1 : 0;
                }
            }
        const double channels = 3.0 * kWidth * kHeight;
        // Edges of blocks, glyphs and flares may fall a pixel apart; the picture may not.
        EXPECT_LT(total / channels, 2.0) << "t = " << t;
        EXPECT_LT(far / channels, 0.05) << "t = " << t;
    }
    gl.shutdown();
}

INSTANTIATE_TEST_SUITE_P(DisplayAgreement, PresenterAgreement,
                         ::testing::Values(GLDisplay::Presenter::Quads, GLDisplay::Presenter::Composed));

} // namespace
