#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "display/ImageDisplay.h"
#include "display/View.h"

namespace
{

void expectDirection(const Display& d, int32_t x, int32_t y, double u, double v)
{
    Vector3 out;
    d.m_sampleGrid.direction(x, y, out);
    const double len = std::sqrt(u * u + v * v + 1.0);
    EXPECT_NEAR(out.x, u / len, 1e-6) << x << "," << y;
    EXPECT_NEAR(out.y, v / len, 1e-6) << x << "," << y;
    EXPECT_NEAR(out.z, 1.0 / len, 1e-6) << x << "," << y;
}

} // namespace

TEST(DisplayTest, StartsEmpty)
{
    ImageDisplay d;
    EXPECT_EQ(d.width(), 0);
    EXPECT_EQ(d.height(), 0);
    EXPECT_FALSE(d.hasSampleGrid());
}

TEST(DisplayTest, ConfigureSetsUpTheSampleGridWithCameraSpaceDirections)
{
    ImageDisplay d;
    d.configure(320, 240, 0.8f, 16, true);
    EXPECT_EQ(d.width(), 320);
    EXPECT_EQ(d.height(), 240);
    EXPECT_EQ(d.viewScale(), 0.8f);
    EXPECT_EQ(d.m_bitsPerPixel, 16);
    EXPECT_TRUE(d.m_fullscreen);
    EXPECT_TRUE(d.hasSampleGrid());
    EXPECT_EQ(d.sampleCount(), 321 * 241);
    expectDirection(d, 0, 0, -0.5, -0.4);
    expectDirection(d, 320, 240, 0.5, 0.4);
    expectDirection(d, 320, 0, 0.5, -0.4);
    expectDirection(d, 0, 240, -0.5, 0.4);
    expectDirection(d, 80, 60, -0.25, -0.2);
    Vector3 centre;
    d.m_sampleGrid.direction(160, 120, centre);
    EXPECT_EQ(centre.x, 0.0f);
    EXPECT_EQ(centre.y, 0.0f);
    EXPECT_EQ(centre.z, 1.0f);
}

// Every direction is the one the original table held, bit for bit: u and v in double, the
// length rounded to float, each component divided in double and rounded.
TEST(DisplayTest, DirectionsAreBitForBitTheTableFormula)
{
    for (const auto& [w, h] : {std::pair{640, 480}, std::pair{333, 250}, std::pair{1920, 1080}})
    {
        ImageDisplay d;
        d.configure(w, h, 0.8f, 32, false);
        const View view = View::forSize(w, h);
        for (int32_t y = 0; y <= h; y += 7)
        {
            for (int32_t x = 0; x <= w; x += 5)
            {
                const double u = view.horizontal * (static_cast<double>(x) / w - 0.5);
                const double v = 0.8f * view.vertical * (static_cast<double>(y) / h - 0.5);
                const float len = static_cast<float>(std::sqrt(u * u + v * v + 1.0));
                Vector3 out;
                d.m_sampleGrid.direction(x, y, out);
                ASSERT_EQ(out.x, static_cast<float>(u / len)) << x << "," << y;
                ASSERT_EQ(out.y, static_cast<float>(v / len)) << x << "," << y;
                ASSERT_EQ(out.z, static_cast<float>(1.0 / len)) << x << "," << y;
            }
        }
    }
}

TEST(DisplayTest, ViewScaleIsReadThroughTheVirtualGetter)
{
    struct WideDisplay : ImageDisplay
    {
        float viewScale() const override { return 0.5f; }
    } d;
    d.configure(4, 3, 0.8f, 32, false);
    expectDirection(d, 0, 0, -0.5, -0.25);
}

TEST(DisplayTest, ReconfiguringReplacesTheGrid)
{
    ImageDisplay d;
    d.configure(4, 2, 0.8f, 32, false);
    d.configure(8, 6, 0.8f, 32, false);
    EXPECT_EQ(d.sampleCount(), 9 * 7);
    EXPECT_EQ(d.m_sampleGrid.width(), 8);
    EXPECT_EQ(d.m_sampleGrid.height(), 6);
    expectDirection(d, 8, 6, 0.5, 0.4);
}
