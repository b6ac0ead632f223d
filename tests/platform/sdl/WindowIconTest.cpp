/*
 * Checks where WindowIcon looks for its picture and which of several files it loads. The tests
 * write single-colour PNGs into a temporary folder, each with its own red value, so the first
 * pixel read back tells which file was taken.
 */
#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

#include <png.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sdl/WindowIcon.h"

namespace
{

// A square RGBA PNG whose every pixel is the colour given.
void writeIcon(const std::string& path, int size, uint8_t red)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Everything starts at 255 and the loop lowers only the red byte of each pixel, so alpha stays
    // opaque; size 32 gives 32 * 32 * 4 = 4096 bytes.
    std::vector<uint8_t> pixels(static_cast<size_t>(size * size * 4), 255);
    for (size_t i = 0; i < pixels.size(); i += 4)
        pixels[i] = red;
    png_image image;
    // libpng's simplified API wants the structure zeroed and its version set before use.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr));
}

TEST(WindowIcon, TheInstalledIconComesFirstThenTheBuildFoldersOne)
{
    const std::vector<std::string> paths = WindowIcon::candidates("/usr/bin/quorvinal");
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0], "/usr/bin/../share/icons/hicolor/64x64/apps/org.quorvinal.Quorvinal.png");
    EXPECT_EQ(paths[1], "/usr/bin/../packaging/icons/64/org.quorvinal.Quorvinal.png");
    // A bare program name has no folder to start from, so no paths come back.
    EXPECT_TRUE(WindowIcon::candidates("quorvinal").empty());
}

TEST(WindowIcon, TheFirstIconOfTheRightSizeIsRead)
{
    TempDir dir;
    writeIcon(dir / "wrong-size.png", 32, 10);
    writeIcon(dir / "right.png", WindowIcon::kSize, 200);
    writeIcon(dir / "later.png", WindowIcon::kSize, 90);
    WindowIcon icon;
    // The missing and the 32-pixel files are passed over without failing the load; red 200 rather
    // than 90 then shows that the search stopped at the first fit.
    ASSERT_TRUE(icon.load({dir / "missing.png", dir / "wrong-size.png", dir / "right.png", dir / "later.png"}));
    ASSERT_EQ(icon.pixels().size(), static_cast<size_t>(WindowIcon::kSize * WindowIcon::kSize * 4));
    EXPECT_EQ(icon.pixels()[0], 200);
    EXPECT_EQ(icon.pixels()[3], 255);

    WindowIcon none;
    EXPECT_FALSE(none.load({dir / "missing.png", dir / "wrong-size.png"}));
    EXPECT_TRUE(none.pixels().empty());
}

} // namespace
