/*
 * Checks the two-colour pattern that CheckerTexture computes from a pair of coordinates, first
 * with its default colours and then with set ones over a table of points.
 */
#include "assets/CheckerTexture.h"

#include <gtest/gtest.h>

namespace
{

TEST(CheckerTexture, StartsBlackOnOddWhiteOnEvenWithNoSize)
{
    CheckerTexture checker;
    Vector3 colour(0.5f, 0.5f, 0.5f);
    checker.sample(0.0f, 0.0f, colour);
    EXPECT_EQ(colour.x, 1.0f);
    EXPECT_EQ(colour.y, 1.0f);
    EXPECT_EQ(colour.z, 1.0f);
    checker.sample(1.0f, 0.0f, colour);
    EXPECT_EQ(colour.x, 0.0f);
    EXPECT_EQ(colour.y, 0.0f);
    EXPECT_EQ(colour.z, 0.0f);
    EXPECT_EQ(checker.width(), 0);
    EXPECT_EQ(checker.height(), 0);
}

TEST(CheckerTexture, UnitSquaresCentredOnIntegersMirroredAboutTheAxes)
{
    CheckerTexture checker;
    checker.setOddColour(Vector3(0.9f, 0.1f, 0.2f));
    checker.setEvenColour(Vector3(0.1f, 0.3f, 0.8f));
    struct Case
    {
        float u, v;
        bool odd;
    };
    // Both coordinates lose their sign, are rounded with halves going to even, and are added; the
    // parity of the sum picks the colour. (1.5, 0.5) gives 2 + 0, which is even, where rounding
    // halves up would give 2 + 1, which is odd.
    const Case cases[] = {
        {0.0f, 0.0f, false}, {1.0f, 0.0f, true},    {-1.0f, 0.0f, true},  {0.6f, 0.4f, true}, {1.5f, 0.5f, false},
        {0.5f, 0.5f, false}, {2.5f, 0.0f, false},   {-0.6f, 1.0f, false}, {3.0f, 4.0f, true}, {-0.4f, -0.4f, false},
        {0.4f, -0.6f, true}, {-2.5f, -3.5f, false}, {1e9f, 1.0f, true},
    };
    for (const Case& c : cases)
    {
        // No colour in use is negative, so a sample that wrote nothing would fail.
        Vector3 colour(-1.0f, -1.0f, -1.0f);
        checker.sample(c.u, c.v, colour);
        const Vector3& expected = c.odd ? checker.oddColour() : checker.evenColour();
        EXPECT_EQ(colour.x, expected.x) << "sample(" << c.u << ", " << c.v << ")";
        EXPECT_EQ(colour.y, expected.y) << "sample(" << c.u << ", " << c.v << ")";
        EXPECT_EQ(colour.z, expected.z) << "sample(" << c.u << ", " << c.v << ")";
    }
}

} // namespace
