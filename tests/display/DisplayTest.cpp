#include <gtest/gtest.h>

#include <cmath>

#include "display/ImageDisplay.h"

namespace
{

void expectDirection(const Display& d, int32_t x, int32_t y, double u, double v)
{
    Vector3 out;
    d.getRayDirection(x, y, out);
    const double len = std::sqrt(u * u + v * v + 1.0);
    EXPECT_NEAR(out.x, u / len, 1e-6) << x << "," << y;
    EXPECT_NEAR(out.y, v / len, 1e-6) << x << "," << y;
    EXPECT_NEAR(out.z, 1.0 / len, 1e-6) << x << "," << y;
}

} // namespace

TEST(DisplayTest, StartsEmpty)
{
    ImageDisplay d;
    EXPECT_EQ(d.getWidth(), 0);
    EXPECT_EQ(d.getHeight(), 0);
    EXPECT_EQ(d.m_sampleStamps, nullptr);
    EXPECT_EQ(d.m_sampleColours, nullptr);
    EXPECT_EQ(d.m_rayDirections, nullptr);
}

TEST(DisplayTest, ConfigureBuildsTheSampleGridWithCameraSpaceDirections)
{
    ImageDisplay d;
    d.configure(320, 240, 0.8f, 16, true);
    EXPECT_EQ(d.getWidth(), 320);
    EXPECT_EQ(d.getHeight(), 240);
    EXPECT_EQ(d.getViewScale(), 0.8f);
    EXPECT_EQ(d.m_bitsPerPixel, 16);
    EXPECT_TRUE(d.m_fullscreen);
    EXPECT_EQ(d.sampleCount(), 321 * 241);
    for (int32_t i = 0; i < d.sampleCount(); ++i)
        ASSERT_EQ(d.m_sampleStamps[i], 0) << i;
    expectDirection(d, 0, 0, -0.5, -0.4);
    expectDirection(d, 320, 240, 0.5, 0.4);
    expectDirection(d, 320, 0, 0.5, -0.4);
    expectDirection(d, 0, 240, -0.5, 0.4);
    Vector3 centre;
    d.getRayDirection(160, 120, centre);
    EXPECT_EQ(centre.x, 0.0f);
    EXPECT_EQ(centre.y, 0.0f);
    EXPECT_EQ(centre.z, 1.0f);
    // Row-major indexing: x + y * (width + 1).
    expectDirection(d, 80, 60, -0.25, -0.2);
    EXPECT_EQ(d.m_rayDirections[80 + 60 * 321].x,
              [&]
              {
                  Vector3 v;
                  d.getRayDirection(80, 60, v);
                  return v.x;
              }());
}

TEST(DisplayTest, ViewScaleIsReadThroughTheVirtualGetter)
{
    struct WideDisplay : ImageDisplay
    {
        float getViewScale() override { return 0.5f; }
    } d;
    d.configure(4, 3, 0.8f, 32, false);
    expectDirection(d, 0, 0, -0.5, -0.25);
}

TEST(DisplayTest, StoreSampleWritesStampAndColourAtTheIndex)
{
    ImageDisplay d;
    d.configure(4, 2, 0.8f, 32, false);
    d.storeSample(7, 3, Vector3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(d.m_sampleStamps[7], 3);
    EXPECT_EQ(d.m_sampleColours[7].y, 0.2f);
    EXPECT_EQ(d.m_sampleStamps[6], 0);
    EXPECT_EQ(d.m_sampleStamps[8], 0);
}

TEST(DisplayTest, ReconfiguringReplacesTheGrid)
{
    ImageDisplay d;
    d.configure(4, 2, 0.8f, 32, false);
    d.storeSample(0, 9, Vector3(1, 1, 1));
    d.configure(8, 6, 0.8f, 32, false);
    EXPECT_EQ(d.sampleCount(), 9 * 7);
    EXPECT_EQ(d.m_sampleStamps[0], 0);
    expectDirection(d, 8, 6, 0.5, 0.4);
}

TEST(DisplayTest, ClaimingTheGridForAnotherOwnerOrARestartClearsTheStamps)
{
    ImageDisplay d;
    d.configure(4, 2, 0.8f, 32, false);
    int ownerA = 0, ownerB = 0;
    d.claimSampleGrid(&ownerA, true);
    d.storeSample(3, 1, Vector3(1, 1, 1));
    d.claimSampleGrid(&ownerA, false);
    EXPECT_EQ(d.m_sampleStamps[3], 1); // same owner, numbering goes on: kept
    d.claimSampleGrid(&ownerB, false);
    EXPECT_EQ(d.m_sampleStamps[3], 0);
    d.storeSample(3, 5, Vector3(1, 1, 1));
    d.claimSampleGrid(&ownerB, true);
    EXPECT_EQ(d.m_sampleStamps[3], 0);
}
