/*
 * Checks how setup choices survive between runs in a text file: where the file lives, that saving
 * and loading agree, which contents are refused, and how the file is removed. Apart from the path
 * checks, the tests work on real files in a temporary folder. A load is judged by its returned
 * Loaded value together with the warning text and the choices passed in, which must keep their
 * defaults when a file is ignored.
 */
#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "shell/RememberedChoices.h"

namespace
{

// Compares field by field, so a field added to SetupChoices must be added here too, or its loss on
// the way through the file would go unnoticed.
bool sameChoices(const SetupChoices& a, const SetupChoices& b)
{
    return a.resolution == b.resolution && a.width == b.width && a.height == b.height && a.bitDepth == b.bitDepth &&
           a.mixingRate == b.mixingRate && a.detail == b.detail && a.windowed == b.windowed &&
           a.lensFlares == b.lensFlares && a.remastered == b.remastered;
}

void writeFile(const std::string& path, const std::string& text)
{
    // Binary mode keeps the bytes exactly as given, including the NUL in one of the cases below.
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // it is read.
    std::ofstream(path, std::ios::binary) << text;
}

TEST(RememberedChoices, TheFileLivesInTheUsersConfigurationFolder)
{
    // The first argument wins only when it is an absolute path. Null, empty and relative values
    // all fall back to .config under the home folder.
    EXPECT_EQ(RememberedChoices::pathFor("/x/conf", "/home/u"), "/x/conf/quorvinal/setup.conf");
    EXPECT_EQ(RememberedChoices::pathFor(nullptr, "/home/u"), "/home/u/.config/quorvinal/setup.conf");
    EXPECT_EQ(RememberedChoices::pathFor("", "/home/u"), "/home/u/.config/quorvinal/setup.conf");
    EXPECT_EQ(RememberedChoices::pathFor("relative", "/home/u"), "/home/u/.config/quorvinal/setup.conf");
    // With neither folder known the path is empty, which load answers with NoFile.
    EXPECT_EQ(RememberedChoices::pathFor(nullptr, nullptr), "");
}

TEST(RememberedChoices, EveryChoiceComesBackAsItWasSaved)
{
    SetupChoices firstRun;
    SetupChoices listed;
    listed.resolution = 2;
    listed.width = 640;
    listed.height = 480;
    listed.bitDepth = 1;
    listed.mixingRate = 1;
    listed.detail = 3;
    listed.windowed = true;
    listed.lensFlares = false;
    listed.remastered = true;
    // Gives a width and height without picking an entry from the resolution list.
    SetupChoices ownSize;
    ownSize.width = 1920;
    ownSize.height = 1080;
    ownSize.detail = 1;
    const struct
    {
        const char* name;
        SetupChoices choices;
        std::string device;
    } cases[] = {{"first run", firstRun, ""},
                 {"every list changed", listed, "USB headset"},
                 {"a size of its own", ownSize, "x"}};
    TempDir dir;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Neither folder exists before the first case, so save has to create both. Later cases
        // replace the file left by the one before.
        const std::string path = dir / "conf/quorvinal/setup.conf";
        std::string error;
        ASSERT_TRUE(RememberedChoices::save(path, c.choices, c.device, error)) << error;
        SetupChoices read;
        read.detail = 2; // overwritten by what the file says
        // Not empty at the start, so the first case shows that an empty saved name replaces the
        // old one instead of being skipped.
        std::string device = "stale", warning;
        ASSERT_EQ(RememberedChoices::load(path, read, device, warning), RememberedChoices::Loaded::Choices) << warning;
        EXPECT_TRUE(warning.empty());
        // A listed size is kept as the list's entry, with its size.
        SetupChoices expected = c.choices;
        // A width of 0 leaves the size to the list entry, while load returns the size filled in,
        // so the expected value needs it too.
        if (expected.width == 0)
            SetupDialog::resolutionFor(expected.resolution, expected.width, expected.height);
        EXPECT_TRUE(sameChoices(read, expected)) << RememberedChoices::format(read, device);
        EXPECT_EQ(device, c.device);
    }
    // The file is text a person can read and edit, in the options' units.
    const std::string text = RememberedChoices::format(listed, "USB headset");
    // The file holds units where SetupChoices holds list positions: bitDepth 1 is written as
    // bpp=16, mixingRate 1 as 44100 and detail 3 as detail=8.
    for (const char* line : {"resolution=640x480\n", "bpp=16\n", "windowed=yes\n", "mixing-rate=44100\n",
                             "audio-device=USB headset\n", "detail=8\n", "lens-flares=no\n", "look=remastered\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST(RememberedChoices, ABadFileIsNamedInOneLineAndIgnored)
{
    using namespace std::string_literals;
    // detail=3 is refused because the file expects the unit, not the list position. The s suffix
    // on the last text keeps the NUL and the bytes after it, which a plain literal would lose on
    // conversion to std::string.
    const struct
    {
        std::string text;
        const char* problem;
    } cases[] = {
        {"detail=3\n", "line 1: invalid detail '3'"},
        {"# comment\nresolution=100x100\n", "line 2: invalid resolution '100x100'"},
        {"resolution=640x480\nbpp=24\n", "line 2: invalid bpp '24'"},
        {"windowed=maybe\n", "invalid windowed 'maybe'"},
        {"mixing-rate=48000\n", "invalid mixing-rate '48000'"},
        {"look=modern\n", "invalid look 'modern'"},
        {"lens-flares=1\n", "invalid lens-flares '1'"},
        {"volume=11\n", "unknown name 'volume'"},
        {"just words\n", "'just words' is not name=value"},
        {"detail=2\0\x01\x02"s, "not a text file"},
    };
    TempDir dir;
    const std::string path = dir / "setup.conf";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.problem);
        writeFile(path, c.text);
        SetupChoices choices;
        std::string device, warning;
        EXPECT_EQ(RememberedChoices::load(path, choices, device, warning), RememberedChoices::Loaded::Ignored);
        EXPECT_NE(warning.find(path), std::string::npos) << warning;
        EXPECT_NE(warning.find(c.problem), std::string::npos) << warning;
        EXPECT_EQ(warning.find('\n'), std::string::npos) << "one line";
        EXPECT_TRUE(sameChoices(choices, SetupChoices())) << "the first-run choices stay";
    }

    // Not a file at all, and no file.
    std::filesystem::create_directories(dir / "folder.conf");
    SetupChoices choices;
    std::string device, warning;
    EXPECT_EQ(RememberedChoices::load(dir / "folder.conf", choices, device, warning),
              RememberedChoices::Loaded::Ignored);
    EXPECT_NE(warning.find("not a regular file"), std::string::npos) << warning;
    // Emptied so that the next check shows a missing file adds no warning of its own.
    warning.clear();
    EXPECT_EQ(RememberedChoices::load(dir / "none.conf", choices, device, warning), RememberedChoices::Loaded::NoFile);
    EXPECT_TRUE(warning.empty());
    EXPECT_EQ(RememberedChoices::load("", choices, device, warning), RememberedChoices::Loaded::NoFile);
}

TEST(RememberedChoices, ForgettingRemovesTheFile)
{
    TempDir dir;
    const std::string path = dir / "quorvinal/setup.conf";
    std::string error;
    ASSERT_TRUE(RememberedChoices::save(path, SetupChoices(), "", error)) << error;
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(RememberedChoices::forget(path, error)) << error;
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(RememberedChoices::forget(path, error)) << "nothing to forget is no error";
    // A folder that cannot be made is an error with its reason.
    writeFile(dir / "blocker", "a file where the folder would go");
    // The parent is a regular file, so no folder can be made below it, whatever rights the user
    // running the test has.
    EXPECT_FALSE(RememberedChoices::save(dir / "blocker/quorvinal/setup.conf", SetupChoices(), "", error));
    EXPECT_NE(error.find("blocker"), std::string::npos) << error;
}

} // namespace
