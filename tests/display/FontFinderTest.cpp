#include <gtest/gtest.h>

#include <string>

#include "display/FontFinder.h"

namespace
{

std::string fileName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// The browser build packs the stand-ins instead of asking fontconfig: for every typeface and
// style it knows, the file it would pack must be the one fontconfig picks on the desktop, or
// the text of the two versions would differ.
TEST(FontFinder, PackedStandInsAreTheFilesFontconfigChooses)
{
    struct Case
    {
        const char* typeface;
        bool bold;
        bool italic;
    };
    const Case cases[] = {
        {"Arial", true, false}, {"Arial", false, false},           {"Arial", false, true},
        {"Arial", true, true},  {"Times New Roman", false, false}, {"Courier New", true, false},
    };
    for (const Case& c : cases)
    {
        char path[512];
        char error[256];
        int32_t face = -1;
        ASSERT_TRUE(FontFinder::find(c.typeface, c.bold, c.italic, path, sizeof path, face, error, sizeof error))
            << c.typeface << ": " << error;
        const char* packed = FontFinder::standIn(c.typeface, c.bold, c.italic);
        ASSERT_NE(packed, nullptr) << c.typeface;
        EXPECT_EQ(fileName(path), packed) << c.typeface << (c.bold ? " bold" : "") << (c.italic ? " italic" : "");
        EXPECT_EQ(face, 0);
    }
}

TEST(FontFinder, TypefacesWithoutAStandInHaveNone)
{
    EXPECT_EQ(FontFinder::standIn("Comic Sans MS", true, false), nullptr);
    EXPECT_EQ(FontFinder::standIn(nullptr, false, false), nullptr);
    EXPECT_STREQ(FontFinder::standIn("arial", true, false), FontFinder::standIn("Arial", true, false));
}
