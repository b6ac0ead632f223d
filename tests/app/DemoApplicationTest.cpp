/*
 * Runs DemoApplication from start to exit against doubles that write each call into one shared
 * log, then compares that log, the messages and the exit code with what is expected. A test
 * adjusts the doubles or the simulated user's answers in a DemoRun, calls go, and reads the
 * results from the same object afterwards. Most checks concern order: what is opened before what,
 * and which resources are released when a step fails. Each DemoRun is meant for one run, since its
 * log keeps growing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/DemoApplication.h"
#include "demo/SetupDialog.h"
#include "music/SoundLibrary.h"
#include "demo/TimelineSchedule.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/StartupDoubles.h"

namespace
{

// A whole run with doubles for the sound system, the display, the loop platform and the
// dialog; the six real scenes are built and rendered at the dialog's smallest size.
struct DemoRun
{
    // One log shared by the doubles gives a single order across sound, display and platform. It is
    // declared before them so that it exists when they are built and outlives them.
    EventLog log;
    LoggingSoundLibrary sound{log};
    LoggingDisplay display{log};
    SteppingPlatform platform{log, 700};
    MessageRecorder messages;
    RendererSettings settings; // what the run started with
    bool soundEnabled = false;
    // Any value other than kStart makes the dialog callback cancel.
    int dialogAnswer = SetupDialog::kStart;
    SetupChoices dialogChoices; // what the "user" selects before pressing Start
    SetupChoices shownChoices;  // what the dialog showed when it opened
    int dialogDevice = -1;      // the device the "user" selects (-1: leaves the selection)

    int go(DemoApplication::Options options = DemoApplication::Options())
    {
        // A startMs of 0 counts as not set here, so tests that leave it alone begin 2000 ms before
        // the timeline's end at 311000.
        if (options.startMs == 0)
            options.startMs = 309000; // near the end: a few frames only
        DemoApplication app(sound, 0.5f, "testsound", display, platform,
                            [this](SetupDialog& dialog)
                            {
                                log.add("dialog.shown");
                                // The copy is taken before the choices are overwritten below, so
                                // it holds what the application preselected.
                                shownChoices = dialog.choices();
                                if (dialogAnswer != SetupDialog::kStart)
                                    return dialog.cancel();
                                // Assigning dialogChoices replaces the whole struct, device
                                // included. The preselected device is saved first so that it can
                                // be put back when the test names none.
                                const int device = dialog.choices().audioDevice;
                                dialog.choices() = dialogChoices;
                                dialog.choices().audioDevice = dialogDevice < 0 ? device : dialogDevice;
                                return dialog.start();
                            });
        const int code = app.run(options);
        // The application is local to go, so whatever the tests inspect has to be copied out
        // before it is destroyed.
        settings = app.settings().renderer;
        soundEnabled = app.soundEnabled();
        return code;
    }

    // The events from the first occurrence of `from` on, without the loop's frames.
    std::vector<std::string> after(const std::string& from) const
    {
        std::vector<std::string> out;
        bool on = false;
        for (const std::string& e : log.events)
        {
            on = on || e == from;
            // Volume calls are dropped along with the frames, because their number varies with the
            // frames drawn. Tests about volume read the log directly. An event that never occurred
            // gives an empty result.
            if (on && e != "display.frame" && e.rfind("sound.setMasterVolume", 0) != 0)
                out.push_back(e);
        }
        return out;
    }
};

TEST(DemoApplication, RunsInTheOrderOfStartUpAndShutdown)
{
    DemoRun run;
    ASSERT_EQ(run.go(), DemoApplication::kExitDemoRan);
    EXPECT_TRUE(run.messages.messages().empty());

    // The driver count is logged before each of the two names and once more after the last. The
    // 22050 in the init line comes from the default choices and 309000 from go's start time, and
    // the song is positioned before it plays.
    const std::vector<std::string> expectedStart = {
        "sound.getVersion",
        "sound.setOutput 1",
        "sound.setFileCallbacks",
        "sound.getNumDrivers",
        "sound.getDriverName 0",
        "sound.getNumDrivers",
        "sound.getDriverName 1",
        "sound.getNumDrivers",
        "dialog.shown",
        "sound.setDriver 0",
        "sound.init 22050 32 1",
        "sound.loadSong dezazerudiv.xm",
        "display.createWindow",
        "display.clear",
        "display.createFont 28",
        "display.createFont 20",
        "display.createFont 60",
        "display.createFont 38",
        "display.createFont 14",
        "display.swapBuffers",
        "sound.setMasterVolume song 128",
        "sound.setSongPosition song 309000",
        "sound.playSong song",
    };
    // The range below reaches expectedStart.size() entries into the log, so a shorter log has to
    // stop the test here.
    ASSERT_GE(run.log.events.size(), expectedStart.size());
    EXPECT_EQ(std::vector<std::string>(run.log.events.begin(), run.log.events.begin() + expectedStart.size()),
              expectedStart);

    // The loop ran frames between play and stop, then the shutdown came in its order.
    const int play = run.log.indexOf("sound.playSong song");
    const int stop = run.log.indexOf("sound.stopSong song");
    // indexOf gives -1 for an event that is not in the log, so this also catches a song that was
    // never stopped, before stop is used as the loop's bound.
    ASSERT_GT(stop, play);
    int frames = 0;
    for (int i = play; i < stop; ++i)
        frames += run.log.events[static_cast<size_t>(i)] == "display.frame";
    EXPECT_GT(frames, 0);
    const std::vector<std::string> expectedEnd = {"sound.stopSong song", "sound.freeSong song", "sound.close",
                                                  "display.shutdown"};
    EXPECT_EQ(run.after("sound.stopSong song"), expectedEnd);

    // The final fade took the volume down to 0 before the music stopped.
    const std::vector<std::string> volumes = run.log.startingWith("sound.setMasterVolume");
    // The first volume call is the 128 set before playing. A second one is needed to show that the
    // fade acted at all.
    ASSERT_GE(volumes.size(), 2u);
    EXPECT_EQ(volumes.back(), "sound.setMasterVolume song 0");
}

TEST(DemoApplication, CopiesTheDialogChoicesIntoDisplayAndSettings)
{
    // Each row pairs the dialog's choices, which are list indices, with the values that must reach
    // the display, the sound system and the renderer. For example, resolution 2 becomes 640 x 480,
    // detail 3 becomes blocks of 8, and mixingRate 1 becomes 44100.
    struct Case
    {
        const char* name;
        SetupChoices choices;
        int32_t width, height, bits;
        bool fullscreen;
        const char* init;
        int32_t finest;
        bool flares;
    };
    SetupChoices windowed;
    windowed.windowed = true;
    SetupChoices coarse;
    coarse.detail = 3;
    coarse.resolution = 2;
    coarse.lensFlares = false;
    SetupChoices rich;
    rich.resolution = 4;
    rich.bitDepth = 1;
    rich.mixingRate = 1;
    rich.detail = 1;
    const Case cases[] = {
        {"defaults", SetupChoices(), 320, 240, 32, true, "sound.init 22050 32 1", 1, true},
        {"windowed", windowed, 320, 240, 32, false, "sound.init 22050 32 1", 1, true},
        {"8 x 8 at 640 x 480 without flares", coarse, 640, 480, 32, true, "sound.init 22050 32 1", 8, false},
        {"1024 x 768, 16 bits, 44 kHz, 2 x 2", rich, 1024, 768, 16, true, "sound.init 44100 32 1", 2, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new run for each row keeps an init line logged by an earlier row from satisfying the
        // check below.
        DemoRun run;
        run.dialogChoices = c.choices;
        ASSERT_EQ(run.go(), DemoApplication::kExitDemoRan);
        EXPECT_EQ(run.display.width(), c.width);
        EXPECT_EQ(run.display.height(), c.height);
        EXPECT_EQ(run.display.bitsPerPixel(), c.bits);
        // The dialog asks for windowed and the display reports fullscreen, so the expected value
        // is the opposite of the choice.
        EXPECT_EQ(run.display.fullscreen(), c.fullscreen);
        EXPECT_FLOAT_EQ(run.display.viewScale(), 0.8f);
        EXPECT_TRUE(run.log.has(c.init));
        EXPECT_TRUE(run.soundEnabled);
        EXPECT_EQ(run.settings.finestBlockPixels, c.finest);
        // The first block size is not driven by the detail choice: it stays 4 even in the row
        // whose finest block is 8.
        EXPECT_EQ(run.settings.firstBlockPixels, 4);
        EXPECT_EQ(run.settings.lensFlares, c.flares);
    }
}

// The sound system is already in use when the dialog opens, because its devices are listed there.
// Cancelling must therefore close it, although init was never called.
TEST(DemoApplication, CancelClosesTheSoundSystemAndEndsWithCodeOne)
{
    DemoRun run;
    run.dialogAnswer = SetupDialog::kCancel;
    EXPECT_EQ(run.go(), DemoApplication::kExitNotStarted);
    EXPECT_TRUE(run.messages.messages().empty());
    EXPECT_EQ(run.after("dialog.shown"), (std::vector<std::string>{"dialog.shown", "sound.close"}));
    EXPECT_FALSE(run.log.has("display.createWindow"));
}

TEST(DemoApplication, AFailedSoundSystemLeavesASilentDemo)
{
    DemoRun run;
    // A sound failure is not fatal, unlike the module and window failures tested further down: the
    // run still ends with kExitDemoRan.
    run.sound.initSucceeds = false;
    run.sound.errorCode = 3;
    run.sound.reason = "Connection refused (SDL's pulseaudio audio driver)";
    ASSERT_EQ(run.go(), DemoApplication::kExitDemoRan);

    // The library's text, then the system's reason and what to try.
    ASSERT_EQ(run.messages.messages().size(), 1u);
    EXPECT_EQ(run.messages.messages()[0].caption, "Sound init error");
    EXPECT_EQ(run.messages.messages()[0].text,
              std::string("Error initializing output device.\nConnection refused (SDL's pulseaudio audio driver)\n") +
                  SetupDialog::kSoundHint);
    EXPECT_FALSE(run.soundEnabled);

    // After the failed init: close, output 0, device 0; then not one music call, even at shutdown.
    const std::vector<std::string> expected = {"sound.init 22050 32 1", "sound.getError", "sound.close",
                                               "sound.setOutput 0", "sound.setDriver 0"};
    const int init = run.log.indexOf("sound.init 22050 32 1");
    // The index is cast to size_t below, where -1 would turn into a huge number.
    ASSERT_GE(init, 0);
    // The sound calls are collected by hand because after() leaves out volume calls, and this test
    // has to show that there were none. Comparing the whole list also rules out loading, playing,
    // or closing a second time.
    std::vector<std::string> sound;
    for (size_t i = static_cast<size_t>(init); i < run.log.events.size(); ++i)
        if (run.log.events[i].rfind("sound.", 0) == 0)
            sound.push_back(run.log.events[i]);
    EXPECT_EQ(sound, expected);
    EXPECT_TRUE(run.log.has("display.frame"));
    EXPECT_TRUE(run.log.has("display.shutdown"));
}

// The module is loaded before the window is created, so a failure has only the sound system to
// close. There is no song to free and no display to shut down.
TEST(DemoApplication, AModuleThatCannotBeLoadedEndsWithItsMessage)
{
    DemoRun run;
    run.sound.loadSucceeds = false;
    run.sound.errorCode = 10;
    EXPECT_EQ(run.go(), DemoApplication::kExitNotStarted);
    ASSERT_EQ(run.messages.messages().size(), 1u);
    EXPECT_EQ(run.messages.messages()[0].caption, "Error");
    EXPECT_EQ(run.messages.messages()[0].text, "Unknown file format\n");
    EXPECT_EQ(run.after("sound.loadSong dezazerudiv.xm"),
              (std::vector<std::string>{"sound.loadSong dezazerudiv.xm", "sound.getError", "sound.close"}));
}

// By this point the song is loaded, so it has to be freed before the sound system closes. The
// display is not shut down, since its window never opened.
TEST(DemoApplication, AWindowThatCannotBeOpenedReleasesTheMusic)
{
    DemoRun run;
    run.display.windowSucceeds = false;
    EXPECT_EQ(run.go(), DemoApplication::kExitNotStarted);
    EXPECT_EQ(run.after("display.createWindow"),
              (std::vector<std::string>{"display.createWindow", "sound.freeSong song", "sound.close"}));
}

TEST(DemoApplication, ASampleGridThatCannotBeAllocatedEndsBeforeTheWindowOpens)
{
    DemoRun run;
    run.display.gridFails = true;
    EXPECT_EQ(run.go(), DemoApplication::kExitNotStarted);
    ASSERT_EQ(run.messages.messages().size(), 1u);
    EXPECT_EQ(run.messages.messages()[0].caption, "Error");
    EXPECT_EQ(run.messages.messages()[0].text, "Not enough memory for a 50000x50000 frame.");
    // -1 means the event is absent. The grid is allocated ahead of the window, so a failure here
    // never puts a window on screen.
    EXPECT_EQ(run.log.indexOf("display.createWindow"), -1);
    EXPECT_EQ(run.log.events.back(), "sound.close");
}

// Fonts are created after the window, so this failure has to undo everything: the display, the
// song and the sound system. Closing the sound system is pinned as the last event, while the other
// two are checked for presence only.
TEST(DemoApplication, AMissingFontEndsBeforeTheDemoStarts)
{
    DemoRun run;
    run.display.m_failFontAt = 3;
    EXPECT_EQ(run.go(), DemoApplication::kExitNotStarted);
    EXPECT_FALSE(run.log.has("sound.playSong song"));
    EXPECT_TRUE(run.log.has("display.shutdown"));
    EXPECT_TRUE(run.log.has("sound.freeSong song"));
    EXPECT_EQ(run.log.events.back(), "sound.close");
}

TEST(DemoApplication, AnOldSoundSystemEndsBeforeAnythingElse)
{
    DemoRun run;
    // go asks for at least 0.5, so 0.25 is too old.
    run.sound.version = 0.25f;
    EXPECT_EQ(run.go(), DemoApplication::kExitNotStarted);
    // The log holds the version query and nothing else: a refused library is not even closed.
    EXPECT_EQ(run.log.events, (std::vector<std::string>{"sound.getVersion"}));
    ASSERT_EQ(run.messages.messages().size(), 1u);
    EXPECT_EQ(run.messages.messages()[0].caption, "Error");
    // Both the library's name and the 0.5 in this text are the arguments that go passes to the
    // application.
    EXPECT_EQ(run.messages.messages()[0].text,
              "testsound Error : You are using the wrong testsound version!  You should be using testsound 0.5\n");
}

TEST(DemoApplication, QuittingMidDemoShutsDownNormally)
{
    DemoRun run;
    run.platform.quitAfterPolls = 2;
    DemoApplication::Options options;
    // This start is far from the final fade at 307000, so any further volume call would have to
    // come from quitting. quitFadeMs is left at its default, and the single volume entry below
    // shows that the default does not fade.
    options.startMs = 100000;
    EXPECT_EQ(run.go(options), DemoApplication::kExitDemoRan);
    EXPECT_EQ(run.after("platform.quit"),
              (std::vector<std::string>{"platform.quit", "sound.stopSong song", "sound.freeSong song", "sound.close",
                                        "display.shutdown"}));
    // The volume was never touched by the fade: the quit came long before it.
    EXPECT_EQ(run.log.startingWith("sound.setMasterVolume"),
              (std::vector<std::string>{"sound.setMasterVolume song 128"}));
}

TEST(DemoApplication, LoopingPlaysTheTimelineAndTheMusicAgainUntilQuit)
{
    DemoRun run;
    run.platform.quitAfterPolls = 10; // a few frames past the end
    DemoApplication::Options options;
    // No start time is set, so the first pass begins at 309000 and reaches the end after a few
    // frames.
    options.loop = true;
    EXPECT_EQ(run.go(options), DemoApplication::kExitDemoRan);
    // From the end on: the music starts again at 0 s at full volume, frames go on until the quit.
    const std::vector<std::string> events = run.log.events;
    // Position 0 identifies the restart, because the first start positions the song at 309000.
    const int restart = run.log.indexOf("sound.setSongPosition song 0");
    ASSERT_GE(restart, 1);
    EXPECT_EQ(events[restart - 2], "sound.setMasterVolume song 128");
    EXPECT_EQ(events[restart + 1], "sound.playSong song");
    // The seven are the position call itself, playSong, the quit, stopSong, freeSong, close and
    // shutdown; after() leaves out frames and volumes. A second restart would raise the count.
    EXPECT_EQ(run.after("sound.setSongPosition song 0").size(), 7u) << "playSong, quit and the shutdown";
    EXPECT_TRUE(run.log.has("platform.quit"));
}

TEST(DemoApplication, SkippingTheDialogStartsWithThePresets)
{
    DemoRun run;
    DemoApplication::Options options;
    options.skipDialog = true;
    options.presets.windowed = true;
    // This is a list index, not a block size: entry 2 stands for blocks of 4, which the last check
    // expects.
    options.presets.detail = 2;
    options.presets.audioDevice = 1;
    // The flag accompanies a device given by number. Runs that restore a device by its name leave
    // it unset.
    options.presetDevice = true;
    EXPECT_EQ(run.go(options), DemoApplication::kExitDemoRan);
    EXPECT_FALSE(run.log.has("dialog.shown"));
    EXPECT_TRUE(run.log.has("sound.setDriver 1"));
    EXPECT_FALSE(run.display.fullscreen());
    EXPECT_EQ(run.settings.finestBlockPixels, 4);
}

TEST(DemoApplication, AnAudioDeviceThatDoesNotExistIsRefusedByName)
{
    // With two devices, 2 is the first number past the end and 99 is far beyond it.
    for (int device : {2, 99})
    {
        DemoRun run;
        DemoApplication::Options options;
        options.skipDialog = true;
        options.presets.audioDevice = device;
        options.presetDevice = true;
        // Capturing starts anew in each pass, because GetCapturedStderr ends the capture it reads.
        testing::internal::CaptureStderr();
        EXPECT_EQ(run.go(options), DemoApplication::kExitUsage);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("no audio device " + std::to_string(device)), std::string::npos) << err;
        EXPECT_NE(err.find("0: Default device"), std::string::npos) << err;
        EXPECT_NE(err.find("1: USB headset"), std::string::npos) << err;
        // The refusal comes after the devices are listed but before init, so closing the sound
        // system is the only cleanup.
        EXPECT_FALSE(run.log.has("sound.init 22050 32 1"));
        EXPECT_FALSE(run.log.has("display.createWindow"));
        EXPECT_EQ(run.log.events.back(), "sound.close");
    }
}

TEST(DemoApplication, ListingTheAudioDevicesPrintsThemAndStops)
{
    DemoRun run;
    DemoApplication::Options options;
    options.listAudioDevices = true;
    testing::internal::CaptureStdout();
    EXPECT_EQ(run.go(options), DemoApplication::kExitDemoRan);
    // An exact match, so that standard output carries the list and nothing more.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "0: Default device\n1: USB headset\n");
    EXPECT_FALSE(run.log.has("dialog.shown"));
    EXPECT_FALSE(run.log.has("display.createWindow"));
}

// Start hands the choices and the device's name over to be remembered; a run given them back
// (as the program does from its settings file) opens its dialog with them.
TEST(DemoApplication, ASecondRunPreselectsTheFirstRunsChoices)
{
    // Counts the calls to remember, so the test can also tell when nothing was handed over.
    int remembered = 0;
    DemoApplication::Options second;
    // This stands in for the settings file: it writes the first run's result straight into the
    // second run's options. second must be declared first, because the callback holds a reference
    // to it.
    auto remember = [&remembered, &second](const SetupChoices& choices, const std::string& device)
    {
        ++remembered;
        second.presets = choices;
        second.settings.sound.deviceName = device;
    };
    DemoRun first;
    first.dialogChoices.resolution = 2;
    first.dialogChoices.windowed = true;
    first.dialogChoices.mixingRate = 1;
    first.dialogChoices.detail = 3;
    first.dialogChoices.lensFlares = false;
    // go puts the device into the dialog's choices separately, so it is set here and not through
    // dialogChoices.
    first.dialogDevice = 1;
    DemoApplication::Options firstOptions;
    firstOptions.remember = remember;
    ASSERT_EQ(first.go(firstOptions), DemoApplication::kExitDemoRan);
    EXPECT_EQ(first.shownChoices.resolution, 0) << "the first run opens with the first-run choices";
    EXPECT_TRUE(first.shownChoices.lensFlares);
    ASSERT_EQ(remembered, 1);
    EXPECT_EQ(second.settings.sound.deviceName, "USB headset");

    // The callback copied index 1 along with the other choices. Resetting it to 0 means that the 1
    // expected below can only come from looking up the name.
    second.presets.audioDevice = 0; // the file keeps the device by its name only
    second.remember = remember;
    DemoRun run;
    run.dialogChoices = first.dialogChoices; // the user starts with them unchanged
    // go takes its options by value, so the callback can rewrite second during this run without
    // changing the options the run is using.
    ASSERT_EQ(run.go(second), DemoApplication::kExitDemoRan);
    EXPECT_EQ(run.shownChoices.resolution, 2);
    EXPECT_TRUE(run.shownChoices.windowed);
    EXPECT_EQ(run.shownChoices.mixingRate, 1);
    EXPECT_EQ(run.shownChoices.detail, 3);
    EXPECT_FALSE(run.shownChoices.lensFlares);
    EXPECT_EQ(run.shownChoices.audioDevice, 1) << "the device found again by its name";
    EXPECT_EQ(remembered, 2);

    // Skipping the dialog starts with them too, and remembers nothing; so does Cancel.
    DemoRun unattended;
    // The callback stays installed, so an unchanged count at the end shows that it was not called,
    // rather than that it was missing.
    second.skipDialog = true;
    ASSERT_EQ(unattended.go(second), DemoApplication::kExitDemoRan);
    EXPECT_EQ(unattended.display.width(), 640);
    EXPECT_TRUE(unattended.log.has("sound.setDriver 1"));
    DemoRun cancelled;
    cancelled.dialogAnswer = SetupDialog::kCancel;
    // The dialog has to be shown again, or the cancel answer would never be given.
    second.skipDialog = false;
    EXPECT_EQ(cancelled.go(second), DemoApplication::kExitNotStarted);
    EXPECT_EQ(remembered, 2);
}

// A remembered device that is gone leaves the first device selected.
TEST(DemoApplication, ARememberedDeviceThatIsGoneSelectsTheFirst)
{
    DemoRun run;
    DemoApplication::Options options;
    // The name matches neither of the two listed devices. Unlike a wrong device number, which ends
    // the run with kExitUsage, a lost name falls back to device 0 and the demo runs.
    options.settings.sound.deviceName = "Headphones unplugged last week";
    ASSERT_EQ(run.go(options), DemoApplication::kExitDemoRan);
    EXPECT_EQ(run.shownChoices.audioDevice, 0);
}

// Escape fades the music out instead of cutting it off: the volume falls to silence between the
// quit and the song's stop, from the final fade's volume when the quit comes during it.
TEST(DemoApplication, QuittingFadesTheMusicOut)
{
    // The first start is long before the final fade, with the volume still at 128. The second is
    // 500 ms into the fade that begins at 307000, so quitting has to continue from a lowered
    // volume.
    for (const int32_t startMs : {100000, 307500})
    {
        SCOPED_TRACE(startMs);
        DemoRun run;
        run.platform.quitAfterPolls = 2;
        DemoApplication::Options options;
        options.startMs = startMs;
        options.quitFadeMs = 100;
        EXPECT_EQ(run.go(options), DemoApplication::kExitDemoRan);
        std::vector<int> volumes;
        bool quit = false;
        for (const std::string& e : run.log.events)
        {
            // Once set, quit stays set, so only volume calls after the quit are collected. The
            // loop ends at stopSong, which means that the fade must be finished by then.
            quit = quit || e == "platform.quit";
            // The prefix is 27 characters long, so the rest of the entry is the number.
            if (quit && e.rfind("sound.setMasterVolume song ", 0) == 0)
                volumes.push_back(std::stoi(e.substr(27)));
            if (e == "sound.stopSong song")
                break;
        }
        // A fade of 100 ms is expected to make ten volume calls. The test stops on any other
        // count, since front and back need a list that is not empty.
        ASSERT_EQ(volumes.size(), 10u);
        EXPECT_EQ(volumes.back(), 0);
        // Read backwards the volumes must not fall, so played forwards they never rise. Equal
        // neighbours are allowed.
        EXPECT_TRUE(std::is_sorted(volumes.rbegin(), volumes.rend()));
        // From where the volume was when the quit came: 128, or where the final fade had got to.
        int from = 128;
        for (const std::string& e : run.log.events)
        {
            if (e == "platform.quit")
                break;
            // Each earlier volume overwrites the last, which leaves the one in force when the quit
            // came.
            if (e.rfind("sound.setMasterVolume song ", 0) == 0)
                from = std::stoi(e.substr(27));
        }
        EXPECT_LE(volumes.front(), from);
        // The first step may take off about a fifth at most. From 128 the limit is 128 * 8 / 10 =
        // 102 in whole numbers, so a sudden drop fails here.
        EXPECT_GE(volumes.front(), from * 8 / 10);
    }
}

TEST(DemoApplication, ListingNoAudioDevicesSaysSoWithTheReason)
{
    DemoRun run;
    // An empty list is a failure for the listing: the exit code is kExitNotStarted, where a list
    // with devices gives kExitDemoRan.
    run.sound.devices.clear();
    run.sound.reason = "No such audio device (SDL's alsa audio driver)";
    DemoApplication::Options options;
    options.listAudioDevices = true;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(run.go(options), DemoApplication::kExitNotStarted);
    // The explanation goes to standard error only, so a script that reads the list from standard
    // output gets nothing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const std::string err = testing::internal::GetCapturedStderr();
    // rfind from position 0 matches only at the very start, so no other output may come before the
    // message. The next check looks for the reason and its line end, and leaves the words between
    // them open.
    EXPECT_EQ(err.rfind("quorvinal: no audio devices found", 0), 0u) << err;
    EXPECT_NE(err.find(": No such audio device (SDL's alsa audio driver)\n"), std::string::npos) << err;
}

} // namespace
