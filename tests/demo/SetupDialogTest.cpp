/*
 * Drives the setup dialog's logic through test doubles, with no user input. The option lists are
 * fixed tables of labels and values, and a selection is held as an index into such a table. The
 * expected order of calls is initialise(), which resets the selections and reads the device names,
 * then changes to choices(), then start(), after which the results are read from settings(). The
 * fixture's sound double writes its calls to a shared log, so tests can check what reached the
 * sound system as well as what the dialog reports.
 */
#include <gtest/gtest.h>

#include <string>

#include "demo/SetupDialog.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/StartupDoubles.h"

namespace
{

// Members are constructed in declaration order, so the log has to stand before the sound double
// that refers to it, and the dialog comes last because it is built from the three members before
// it.
struct DialogFixture : ::testing::Test
{
    EventLog log;
    LoggingSoundLibrary sound{log};
    CallRecordingDisplay display{1, 1};
    RunSettings settings;
    SetupDialog dialog{sound, display, settings};
};

TEST_F(DialogFixture, ListsHoldTheirEntriesInOrder)
{
    const std::vector<std::string> resolutions(SetupDialog::kResolutionEntries,
                                               SetupDialog::kResolutionEntries + SetupDialog::kResolutionCount);
    EXPECT_EQ(resolutions,
              (std::vector<std::string>{"320 x 240", "512 x 384", "640 x 480", "800 x 600", "1024 x 768"}));
    // Each list's labels with the values they stand for.
    const auto entries = [](const auto& list)
    {
        // The lambda takes any of the lists, whatever its length, and turns it into pairs so that
        // one comparison covers labels, values and order.
        std::vector<std::pair<std::string, int32_t>> out;
        for (const SetupChoice& c : list)
            out.emplace_back(c.label, c.value);
        return out;
    };
    using Entries = std::vector<std::pair<std::string, int32_t>>;
    EXPECT_EQ(entries(SetupDialog::kBitDepths), (Entries{{"32 BPP (Best quality)", 32}, {"16 BPP", 16}}));
    EXPECT_EQ(entries(SetupDialog::kMixingRates), (Entries{{"22 Khz", 22050}, {"44 Khz (Best quality)", 44100}}));
    EXPECT_EQ(entries(SetupDialog::kDetails),
              (Entries{{"1 x 1 (Best quality)", 1}, {"2 x 2", 2}, {"4 x 4", 4}, {"8 x 8", 8}}));
    EXPECT_EQ(entries(SetupDialog::kInitialBlockSizes),
              (Entries{{"4 x 4", 4}, {"8 x 8", 8}, {"16 x 16", 16}, {"32 x 32", 32}}));
}

TEST(SetupDialogLists, ValuesAndIndicesMapBothWaysAndOutsideSelectionsTakeTheFirstEntry)
{
    // Value 4 sits at index 2 of 1, 2, 4, 8. The value 3 is in no entry and gives -1 rather than
    // the nearest one.
    EXPECT_EQ(SetupDialog::indexOf(SetupDialog::kDetails, 4), 2);
    EXPECT_EQ(SetupDialog::indexOf(SetupDialog::kDetails, 3), -1);
    EXPECT_EQ(SetupDialog::indexOf(SetupDialog::kMixingRates, 44100), 1);
    EXPECT_EQ(SetupDialog::valueOf(SetupDialog::kDetails, 3), 8);
    // With four details the last valid index is 3, so 4 is the first one past the end; -1 is what
    // a list without a selection reports.
    for (int outside : {-1, 4, 100})
        EXPECT_EQ(SetupDialog::valueOf(SetupDialog::kDetails, outside), 1) << outside;
}

TEST_F(DialogFixture, OpensOnTheFirstEntriesWithFlaresCheckedAndFullScreen)
{
    dialog.initialise();
    const SetupChoices& c = dialog.choices();
    EXPECT_EQ(c.resolution, 0);
    EXPECT_EQ(c.bitDepth, 0);
    EXPECT_EQ(c.mixingRate, 0);
    EXPECT_EQ(c.audioDevice, 0);
    EXPECT_EQ(c.detail, 0);
    EXPECT_EQ(c.initialBlockSize, 0);
    EXPECT_FALSE(c.windowed);
    EXPECT_TRUE(c.lensFlares);
    EXPECT_EQ(dialog.deviceNames(), sound.devices);
}

TEST_F(DialogFixture, DeviceCountIsAskedAgainAtEveryStepAndLongNamesAreCut)
{
    sound.devices = {std::string(600, 'x'), "second"};
    dialog.initialise();
    // Two devices lead to three queries: one for each name and a last one that finds no further
    // device.
    EXPECT_EQ(log.startingWith("sound.getNumDrivers").size(), 3u);
    ASSERT_EQ(dialog.deviceNames().size(), 2u);
    EXPECT_EQ(dialog.deviceNames()[0], std::string(511, 'x'));
    EXPECT_EQ(dialog.deviceNames()[1], "second");
}

// An empty device list leaves the selection at -1, which is passed on unchanged. When the sound
// system then fails to initialise, start() still succeeds: the run goes on silently after a single
// message.
TEST_F(DialogFixture, WithoutDevicesTheNoSelectionIndexGoesToTheSoundSystem)
{
    sound.devices.clear();
    dialog.initialise();
    EXPECT_TRUE(dialog.deviceNames().empty());
    EXPECT_EQ(dialog.choices().audioDevice, -1);
    MessageRecorder messages;
    sound.initSucceeds = false;
    EXPECT_EQ(dialog.start(), SetupDialog::kStart);
    EXPECT_TRUE(log.has("sound.setDriver -1"));
    EXPECT_FALSE(dialog.soundEnabled());
    EXPECT_EQ(messages.messages().size(), 1u);
}

// Each start() maps the current selections afresh, so one dialog can be started repeatedly. The
// first loop leaves the detail at 8 pixels, so the second also shows that a first block size of 4
// is kept even when it is smaller than the finest block.
TEST_F(DialogFixture, StartMapsEveryDetailAndHiddenBlockSize)
{
    dialog.initialise();
    const int32_t finest[] = {1, 2, 4, 8};
    for (int i = 0; i < SetupDialog::kDetailCount; ++i)
    {
        dialog.choices().detail = i;
        dialog.start();
        EXPECT_EQ(dialog.settings().renderer.finestBlockPixels, finest[i]) << SetupDialog::kDetails[i].label;
    }
    const int32_t sizes[] = {4, 8, 16, 32};
    for (int i = 0; i < SetupDialog::kInitialBlockSizeCount; ++i)
    {
        dialog.choices().initialBlockSize = i;
        dialog.start();
        EXPECT_EQ(dialog.settings().renderer.firstBlockPixels, sizes[i]);
    }
}

TEST(SetupDialogResolution, OutOfRangeSelectionsGiveTheSmallest)
{
    const int indices[] = {-1, 0, 1, 2, 3, 4, 5};
    const int32_t widths[] = {320, 320, 512, 640, 800, 1024, 320};
    const int32_t heights[] = {240, 240, 384, 480, 600, 768, 240};
    for (int i = 0; i < 7; ++i)
    {
        // Both begin at zero, so a size that was not written would fail the comparison.
        int32_t w = 0, h = 0;
        SetupDialog::resolutionFor(indices[i], w, h);
        EXPECT_EQ(w, widths[i]) << indices[i];
        EXPECT_EQ(h, heights[i]) << indices[i];
    }
}

TEST(SetupDialogSizes, DesktopFirstThenTheClassicFiveThenTheScreensOtherModes)
{
    using Size = SetupDialog::Size;
    // Three of these modes are already listed, 1920 x 1080 as the desktop and two as classic
    // sizes. Only 2560 x 1440 and 1280 x 720 are appended, in the order given here, which makes 1
    // + 5 + 2 = 8 entries.
    const std::vector<Size> modes = {{2560, 1440}, {1920, 1080}, {1024, 768}, {640, 480}, {1280, 720}};
    const std::vector<Size> expected = {{1920, 1080}, {320, 240},  {512, 384},   {640, 480},
                                        {800, 600},   {1024, 768}, {2560, 1440}, {1280, 720}};
    EXPECT_EQ(SetupDialog::screenSizes({1920, 1080}, modes), expected);
    // The desktop a classic size: listed once, first.
    const std::vector<Size> classic = SetupDialog::screenSizes({800, 600}, {});
    ASSERT_EQ(classic.size(), 5u);
    EXPECT_EQ(classic[0], (Size{800, 600}));
    EXPECT_EQ(classic[1], (Size{320, 240}));
    // No desktop known: the classic five.
    EXPECT_EQ(SetupDialog::screenSizes({0, 0}, {}).size(), 5u);
}

} // namespace

namespace
{

// Settings handed to the constructor survive start() unless the dialog has a selection for them:
// threads, presenter and automatic detail come through, while block sizes, flares and look follow
// the choices.
TEST(SetupDialogSettings, StartKeepsWhatTheDialogDoesNotAsk)
{
    EventLog log;
    LoggingSoundLibrary sound{log};
    CallRecordingDisplay display{1, 1};
    RunSettings settings{.renderer = RendererSettings{
                             .threads = 3, .presenter = RendererSettings::Presenter::Quads, .autoDetail = true}};
    SetupDialog dialog{sound, display, settings};
    dialog.initialise();
    dialog.choices().detail = 3;
    dialog.choices().lensFlares = false;
    ASSERT_EQ(dialog.start(), SetupDialog::kStart);
    const RendererSettings s = dialog.settings().renderer;
    EXPECT_EQ(s.finestBlockPixels, 8);
    EXPECT_EQ(s.firstBlockPixels, 4);
    EXPECT_FALSE(s.lensFlares);
    EXPECT_EQ(s.threads, 3);
    EXPECT_EQ(s.presenter, RendererSettings::Presenter::Quads);
    EXPECT_TRUE(s.autoDetail);
    EXPECT_EQ(s.look, RendererSettings::Look::Classic); // the box starts unchecked

    dialog.choices().remastered = true;
    ASSERT_EQ(dialog.start(), SetupDialog::kStart);
    EXPECT_EQ(dialog.settings().renderer.look, RendererSettings::Look::Remastered);
}

} // namespace
