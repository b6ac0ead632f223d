/*
 * Checks how screenshots are named, which folder they go to, and that a frame is written as a PNG
 * or refused with a reason. The folder choice depends on environment variables, so an Environment
 * object sets each one for the length of a test and puts the old value back. The PngWriter is
 * created by the test and passed by pointer, so it has to outlive the ScreenshotWriter objects
 * that use it.
 */
#include "capture/ScreenshotWriter.h"
#include "capture/PngWriter.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

TEST(ScreenshotWriter, NamesCarryTheTimelineTimeToTheMillisecond)
{
    struct Case
    {
        int32_t ms;
        const char* name;
    };
    // Milliseconds split into whole seconds and a three-digit rest: 123456 gives 123 and 456,
    // while 7 gives 0 and 007.
    const Case cases[] = {
        {0, "quorvinal-0.000s.png"},
        {7, "quorvinal-0.007s.png"},
        {123456, "quorvinal-123.456s.png"},
        {311000, "quorvinal-311.000s.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenshotWriter::fileName(c.ms), c.name);
}

// Sets an environment variable for the life of the object (unset: null value).
class Environment
{
public:
    Environment(const char* name, const char* value) : m_name(name)
    {
        const char* old = std::getenv(name);
        m_had = old != nullptr;
        // The value is copied because the pointer from getenv may not survive the setenv or
        // unsetenv below. m_had keeps an unset variable apart from an empty one.
        if (m_had)
            m_old = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~Environment()
    {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }
    // A copy would restore the variable a second time, possibly over a newer value.
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; string literals do.
    const char* m_name;
    bool m_had = false;
    std::string m_old;
};

TEST(ScreenshotWriter, PicturesGoWhereXdgUserDirSaysElseHome)
{
    TempDir home;
    std::filesystem::create_directories(home / ".config");
    std::filesystem::create_directories(home / "Bilder");
    Environment homeVariable("HOME", home.path().c_str());
    // With this unset, the user-dirs file is looked for under HOME, in .config.
    Environment configVariable("XDG_CONFIG_HOME", nullptr);
    Environment picturesVariable("XDG_PICTURES_DIR", nullptr);

    // No user-dirs file: the home folder.
    EXPECT_EQ(ScreenshotWriter::picturesFolder(), home.path());

    // The folder the user-dirs file names.
    const std::string dirs = home / ".config/user-dirs.dirs";
    // $HOME stands in the file as plain text, so picturesFolder() has to expand it.
    const std::string line = "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    ASSERT_TRUE(testfiles::writeBytes(dirs, std::vector<uint8_t>(line.begin(), line.end())));
    EXPECT_EQ(ScreenshotWriter::picturesFolder(), home / "Bilder");

    // A named folder that does not exist: the home folder again.
    const std::string missing = "XDG_PICTURES_DIR=\"$HOME/Gone\"\n";
    ASSERT_TRUE(testfiles::writeBytes(dirs, std::vector<uint8_t>(missing.begin(), missing.end())));
    EXPECT_EQ(ScreenshotWriter::picturesFolder(), home.path());
}

TEST(ScreenshotWriter, WritesTheFrameAsAPngAndSaysWhyWhenItCannot)
{
    TempDir folder;
    const std::vector<uint8_t> frame = testfiles::testFrame(32, 24, 3);
    PngWriter png;
    ScreenshotWriter writer(&png, folder.path());
    ASSERT_TRUE(writer.write(frame.data(), 32, 24, 12345)) << writer.error();
    EXPECT_EQ(writer.path(), folder / "quorvinal-12.345s.png");
    const std::vector<uint8_t> bytes = testfiles::readBytes(writer.path());
    ASSERT_GT(bytes.size(), 8u);
    // A PNG file starts with one non-ASCII byte, then the letters PNG.
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");

    ScreenshotWriter nowhere(&png, folder / "missing");
    EXPECT_FALSE(nowhere.write(frame.data(), 32, 24, 12345));
    EXPECT_NE(nowhere.error().find("No such file or directory"), std::string::npos) << nowhere.error();
    EXPECT_EQ(folder.names(), std::vector<std::string>{"quorvinal-12.345s.png"});
}

} // namespace
