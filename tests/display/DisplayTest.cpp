/*
 * Checks that a new ImageDisplay has zero size and that values given to configure() come back
 * through the getters, without creating a window.
 */
#include <gtest/gtest.h>

#include "display/ImageDisplay.h"

TEST(DisplayTest, StartsEmpty)
{
    ImageDisplay d;
    EXPECT_EQ(d.width(), 0);
    EXPECT_EQ(d.height(), 0);
}

TEST(DisplayTest, ConfigureStoresTheSizeViewAndMode)
{
    ImageDisplay d;
    d.configure(320, 240, 0.8f, 16, true);
    EXPECT_EQ(d.width(), 320);
    EXPECT_EQ(d.height(), 240);
    EXPECT_EQ(d.viewScale(), 0.8f);
    EXPECT_EQ(d.bitsPerPixel(), 16);
    EXPECT_TRUE(d.fullscreen());
}
