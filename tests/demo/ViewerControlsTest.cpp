#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "demo/DemoAssembly.h"
#include "capture/PngWriter.h"
#include "demo/MainLoop.h"
#include "demo/TimelineSchedule.h"
#include "demo/TimelineSections.h"
#include "demo/ViewerControls.h"
#include "display/ImageDisplay.h"
#include "music/MusicCallbacks.h"
#include "music/OpenMptSoundLibrary.h"
#include "tests/support/KeyScriptPlatform.h"
#include "tests/support/PngFile.h"
#include "tests/support/StartupDoubles.h"
#include "tests/support/TempDir.h"
#include "raytracer/Scene.h"
#include "tests/support/TimelineDoubles.h"

namespace
{

using S = TimelineSchedule;
using Sections = TimelineSections;
using Op = CallRecordingDisplay::Op;
using Press = KeyScriptPlatform::Press;

constexpr uint32_t kStep = 40; // ms between frames of the scripted clock
constexpr int kRate = 44100;
// The music may be this far from the picture: one audio block of the mixer.
constexpr double kMusicToleranceSeconds = 1024.0 / kRate;

// One frame as the status line (Tab) describes it.
struct Frame
{
    int32_t t = -1;
    std::string section;
    bool paused = false;
    std::vector<CallRecordingDisplay::Call> calls;
};

// The frames of a call list (clear .. swap), each with the time, section and pause its status
// line shows ("12.345 s  SheepWorld  0.0 fps  detail 1", "12.345 s  SheepWorld  paused  detail 1").
std::vector<Frame> framesOf(const std::vector<CallRecordingDisplay::Call>& calls)
{
    std::vector<Frame> frames;
    for (const auto& c : calls)
    {
        if (c.op == Op::Clear)
            frames.emplace_back();
        if (frames.empty())
            continue;
        Frame& f = frames.back();
        f.calls.push_back(c);
        int seconds = 0, ms = 0;
        if (c.op == Op::Text && c.text.find("  detail ") != std::string::npos &&
            std::sscanf(c.text.c_str(), "%d.%d s  ", &seconds, &ms) == 2)
        {
            f.t = seconds * 1000 + ms;
            const size_t from = c.text.find("  ") + 2;
            f.section = c.text.substr(from, c.text.find("  ", from) - from);
            f.paused = c.text.find("  paused  ") != std::string::npos;
        }
    }
    return frames;
}

// The demo with marker scenes, played by the real module player, which the scripted platform
// pulls as a sound card would.
struct ViewerLoop : ::testing::Test
{
    CallRecordingDisplay display{640, 480};
    MarkerPlayer markers{display};
    RendererSettings settings{.finestBlockPixels = 1, .lensFlares = true};
    DemoAssembly demo{display, settings, {}, [](int32_t) { return std::make_unique<Scene>(); }, &markers};
    MusicCallbacks file;
    OpenMptSoundLibrary sound;
    MusicModule* song = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(demo.createFonts());
        demo.createWorld();
        display.calls.clear();
        ASSERT_TRUE(sound.setOutput(SoundLibrary::kOutputNone));
        ASSERT_TRUE(file.attachTo(sound));
        ASSERT_TRUE(sound.init(kRate, 32, 1));
        song = sound.loadSong("dezazerudiv.xm");
        ASSERT_NE(song, nullptr);
    }
    void TearDown() override
    {
        sound.freeSong(song);
        sound.close();
    }

    struct Run
    {
        MainLoop::Result result;
        std::vector<Frame> frames;
        int32_t rests = 0;
        std::vector<double> songSeconds; // after each idle poll
    };

    // Plays from startMs with the status line on (Tab before the first frame) and the presses,
    // up to `idlePolls` polls that find no event; the music starts at startMs as the demo starts it.
    Run play(int32_t startMs, std::vector<Press> presses, int32_t idlePolls, bool loop = false,
             const char* fullScreenKey = "Alt+Enter")
    {
        presses.insert(presses.begin(), {0, ViewerKey::Tab});
        sound.setMasterVolume(song, S::kNormalVolume);
        sound.setSongPosition(song, startMs);
        sound.playSong(song);
        KeyScriptPlatform platform(kStep, presses, idlePolls, &sound, song);
        platform.fullScreen = fullScreenKey;
        ViewerControls viewer(&sound, song, loop);
        MainLoop mainLoop(demo, &sound, song, platform, nullptr, nullptr, &viewer);
        Run run;
        run.result = mainLoop.run(startMs);
        run.frames = framesOf(display.calls);
        run.rests = platform.rests;
        run.songSeconds = platform.songSeconds;
        return run;
    }
};

TEST_F(ViewerLoop, PauseHoldsTheTimelineAndTheMusicAndDrawsNothingUntilPlayedOn)
{
    const int32_t start = S::sceneStart(1) + 1000;
    // Five frames, Space, nineteen polls paused, Space, ten frames.
    const Run run = play(start, {{5, ViewerKey::Space}, {25, ViewerKey::Space}}, 35);
    ASSERT_EQ(run.result, MainLoop::Result::Quit);

    std::vector<int32_t> expected;
    for (int32_t i = 1; i <= 5; ++i)
        expected.push_back(start + i * 40);
    expected.push_back(start + 200); // the held picture, drawn once with "paused"
    for (int32_t i = 6; i <= 15; ++i)
        expected.push_back(start + i * 40);
    ASSERT_EQ(run.frames.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(run.frames[i].t, expected[i]) << "frame " << i;
        EXPECT_EQ(run.frames[i].paused, i == 5) << "frame " << i;
    }
    EXPECT_EQ(run.rests, 19) << "a paused loop waits for events instead of drawing";

    // The module stands still from the pause to the press that plays on, at the held time.
    ASSERT_EQ(run.songSeconds.size(), 35u);
    for (size_t i = 5; i < 25; ++i)
        EXPECT_EQ(run.songSeconds[i], run.songSeconds[4]) << "pull " << i;
    EXPECT_NEAR(run.songSeconds[4], (start + 200) / 1000.0, kMusicToleranceSeconds);
    EXPECT_NEAR(run.songSeconds[34], (start + 600) / 1000.0, kMusicToleranceSeconds);
}

TEST_F(ViewerLoop, SeeksMoveThePictureAndTheMusicToTheSameTime)
{
    struct Case
    {
        const char* what;
        int32_t start;
        ViewerKey key;
        int32_t landing; // the key is pressed at start + 120 ms
    };
    const Case cases[] = {
        {"Right", S::sceneStart(2) + 3000, ViewerKey::Right, S::sceneStart(2) + 8120},
        {"Left", S::sceneStart(2) + 3000, ViewerKey::Left, S::blockStart(2) + 4120},
        {"Left near the start", 2000, ViewerKey::Left, 0},
        {"Home", S::sceneStart(3) + 100, ViewerKey::Home, 0},
        {"Page Up", S::sceneStart(2) + 20000, ViewerKey::PageUp, S::blockStart(2)},
        {"Page Up in a title card", S::blockStart(4) + 100, ViewerKey::PageUp, S::sceneStart(3)},
        {"Page Down in the intro", 3000, ViewerKey::PageDown, S::blockStart(0)},
        {"Page Down in the credits", S::kCreditsStart + 500, ViewerKey::PageDown, S::kFinalFadeStart},
    };
    for (const Case& c : cases)
    {
        display.calls.clear();
        const Run run = play(c.start, {{3, c.key}}, 6);
        ASSERT_EQ(run.frames.size(), 6u) << c.what;
        EXPECT_EQ(run.frames[2].t, c.start + 120) << c.what;
        for (size_t i = 3; i < 6; ++i)
        {
            const int32_t t = c.landing + static_cast<int32_t>(i - 2) * 40;
            EXPECT_EQ(run.frames[i].t, t) << c.what;
            EXPECT_NEAR(run.songSeconds[i], t / 1000.0, kMusicToleranceSeconds) << c.what;
        }
    }
}

TEST_F(ViewerLoop, PageDownFromInsideEachSceneLandsOnTheNextSectionsFirstFrame)
{
    for (int32_t k = 0; k < S::kSceneCount; ++k)
    {
        display.calls.clear();
        const int32_t next = k + 1 < S::kSceneCount ? S::blockStart(k + 1) : S::kCreditsStart;
        const Run run = play(S::sceneStart(k) + 10000, {{1, ViewerKey::PageDown}}, 2);
        ASSERT_EQ(run.frames.size(), 2u);
        EXPECT_EQ(run.frames[0].section, Sections::name(2 + 2 * k));
        // The first frame after the key is the first one the clock can give in that section.
        EXPECT_EQ(run.frames[1].t, next + static_cast<int32_t>(kStep)) << Sections::name(2 + 2 * k);
        EXPECT_EQ(run.frames[1].section, Sections::name(Sections::sectionOf(next)));
        EXPECT_NEAR(run.songSeconds[1], run.frames[1].t / 1000.0, kMusicToleranceSeconds);
    }
}

TEST_F(ViewerLoop, LoopingStartsAgainAtZeroAfterTheWholeTimelineMusicIncluded)
{
    // 311 s at 40 ms a frame, then on into the second pass.
    const int32_t firstPass = S::kEnd / static_cast<int32_t>(kStep) + 1;
    const Run run = play(0, {}, firstPass + 10, true);
    ASSERT_EQ(run.result, MainLoop::Result::Quit);
    ASSERT_EQ(run.frames.size(), static_cast<size_t>(firstPass + 10));
    EXPECT_GT(run.frames[firstPass - 1].t, S::kEnd) << "the last frame of the first pass is the black end";
    EXPECT_EQ(run.frames[firstPass].t, static_cast<int32_t>(kStep));
    EXPECT_EQ(run.frames[firstPass].section, "intro");
    // The music is at the start again too, at full volume.
    EXPECT_NEAR(run.songSeconds[firstPass], kStep / 1000.0, kMusicToleranceSeconds);
    EXPECT_NEAR(run.songSeconds.back(), run.frames.back().t / 1000.0, kMusicToleranceSeconds);

    // Without looping the same run ends with the timeline.
    display.calls.clear();
    const Run once = play(S::kEnd - 200, {}, 20);
    EXPECT_EQ(once.result, MainLoop::Result::TimelineOver);
    EXPECT_GT(once.frames.back().t, S::kEnd);
}

TEST_F(ViewerLoop, TabShowsTheStatusLineAndF1TheKeysOnDarkBoxes)
{
    // The key list names the platform's own full-screen key, or leaves the line out without one.
    for (const char* fullScreenKey : {"Alt+Enter", "F", static_cast<const char*>(nullptr)})
    {
        SCOPED_TRACE(fullScreenKey != nullptr ? fullScreenKey : "no full-screen key");
        display.calls.clear();
        // Tab is pressed before frame 0 (status on); F1 before frame 1; Tab and F1 again before 2.
        const Run run = play(S::sceneStart(0) + 500, {{1, ViewerKey::F1}, {2, ViewerKey::Tab}, {2, ViewerKey::F1}}, 3,
                             false, fullScreenKey);
        ASSERT_EQ(run.frames.size(), 3u);

        // Every overlay line lies on a box darkened before it.
        auto onBox = [](const Frame& f, const std::string& text)
        {
            const CallRecordingDisplay::Call* box = nullptr;
            for (const auto& c : f.calls)
            {
                if (c.op == Op::Darken)
                    box = &c;
                if (c.op == Op::Text && c.text == text)
                    return box != nullptr && box->ix <= c.x &&
                           c.x + CallRecordingDisplay::widthOf(text) <= box->ix + box->iw && box->iy < c.y &&
                           c.y <= box->iy + box->ih && box->opacity > 0.5f;
            }
            return false;
        };
        EXPECT_EQ(run.frames[0].section, "SheepWorld");
        char status[128];
        ViewerOverlay::formatStatus(status, sizeof status, run.frames[0].t, false, 0.0, 1);
        EXPECT_TRUE(onBox(run.frames[0], status)) << status;
        ViewerOverlay::KeyLine lines[ViewerOverlay::kMaxKeyLines];
        const int32_t count = ViewerOverlay::keyLines(fullScreenKey, lines);
        EXPECT_EQ(count, fullScreenKey != nullptr ? 14 : 13);
        for (int32_t i = 0; i < count; ++i)
        {
            EXPECT_FALSE(onBox(run.frames[0], lines[i].action)) << "no key list before F1";
            EXPECT_TRUE(onBox(run.frames[1], lines[i].key)) << lines[i].key;
            EXPECT_TRUE(onBox(run.frames[1], lines[i].action)) << lines[i].action;
        }
        if (fullScreenKey != nullptr)
            EXPECT_TRUE(onBox(run.frames[1], fullScreenKey));
        else
            EXPECT_FALSE(onBox(run.frames[1], "full screen"));
        // Both off again: the frame has no overlay left.
        EXPECT_EQ(run.frames[2].t, -1);
        for (const auto& c : run.frames[2].calls)
            EXPECT_NE(c.op, Op::Darken);
    }
}

// The status line's detail: the finest block, and the samples per pixel when there are more than one.
TEST(ViewerOverlayStatus, TellsTheDetailAndTheSamplesPerPixel)
{
    struct Case
    {
        bool paused;
        int32_t detail;
        int32_t supersample;
        const char* ending;
    };
    const Case cases[] = {
        {false, 1, 1, "  59.8 fps  detail 1"},
        {false, 1, 2, "  59.8 fps  detail 1, 2x2 samples"},
        {true, 4, 1, "  paused  detail 4"},
    };
    for (const Case& c : cases)
    {
        char status[128];
        ViewerOverlay::formatStatus(status, sizeof status, 91234, c.paused, 59.84, c.detail, c.supersample);
        const std::string text = status;
        EXPECT_EQ(text.rfind("91.234 s  ", 0), 0u) << text;
        ASSERT_GE(text.size(), std::strlen(c.ending)) << text;
        EXPECT_EQ(text.substr(text.size() - std::strlen(c.ending)), c.ending) << text;
    }
}

TEST_F(ViewerLoop, WithoutViewerKeysTheFramesAreTheOnesOfTheLoopWithoutViewer)
{
    // Across the whole timeline, a frame every 997 ms.
    auto calls = [this](bool withViewer)
    {
        display.calls.clear();
        KeyScriptPlatform platform(997, {}, 320);
        ViewerControls viewer(nullptr, nullptr, false);
        MainLoop mainLoop(demo, nullptr, nullptr, platform, nullptr, nullptr, withViewer ? &viewer : nullptr);
        EXPECT_EQ(mainLoop.run(0), MainLoop::Result::TimelineOver);
        return display.calls;
    };
    const std::vector<CallRecordingDisplay::Call> without = calls(false);
    const std::vector<CallRecordingDisplay::Call> with = calls(true);
    ASSERT_EQ(with.size(), without.size());
    ASSERT_GT(with.size(), 1000u);
    for (size_t i = 0; i < with.size(); ++i)
    {
        const auto& a = with[i];
        const auto& b = without[i];
        ASSERT_TRUE(a.op == b.op && a.x == b.x && a.y == b.y && a.ix == b.ix && a.iy == b.iy && a.iw == b.iw &&
                    a.ih == b.ih && a.opacity == b.opacity && a.text == b.text)
            << "call " << i;
    }
}

TEST(ViewerMusic, ASeekSetsTheVolumeOfTheTimelineAtTheNewTime)
{
    struct Case
    {
        const char* what;
        int32_t start;
        ViewerKey key;
        int32_t landing; // the key is pressed at start + 40 ms
        int32_t volume;
    };
    const Case cases[] = {
        {"out of the final fade", S::kFinalFadeStart + 2000, ViewerKey::Left, S::kFinalFadeStart - 2960, 128},
        {"into the final fade", S::kFinalFadeStart - 2000, ViewerKey::Right, S::kFinalFadeStart + 3040, 30},
        {"to the start", S::kFinalFadeStart + 3000, ViewerKey::Home, 0, 128},
    };
    for (const Case& c : cases)
    {
        EventLog log;
        LoggingSoundLibrary sound(log);
        CallRecordingDisplay display(320, 240);
        MarkerPlayer markers(display);
        RendererSettings settings{.finestBlockPixels = 1, .lensFlares = true};
        DemoAssembly demo(
            display, settings, {}, [](int32_t) { return std::make_unique<Scene>(); }, &markers);
        ASSERT_TRUE(demo.createFonts());
        demo.createWorld();
        KeyScriptPlatform platform(kStep, {{1, c.key}}, 2);
        ViewerControls viewer(&sound, sound.song(), false);
        MainLoop(demo, &sound, sound.song(), platform, nullptr, nullptr, &viewer).run(c.start);

        // The volume first, then the song is stopped, moved and played again.
        const int stop = log.indexOf("sound.stopSong song");
        ASSERT_GE(stop, 1) << c.what;
        const std::vector<std::string> seek(log.events.begin() + stop - 1, log.events.begin() + stop + 3);
        const std::vector<std::string> expected = {
            "sound.setMasterVolume song " + std::to_string(c.volume),
            "sound.stopSong song",
            "sound.setSongPosition song " + std::to_string(c.landing),
            "sound.playSong song",
        };
        EXPECT_EQ(seek, expected) << c.what;
    }
}

// The demo's own scenes on the CPU display, for pictures compared byte for byte.
struct ViewerPictures : ::testing::Test
{
    static constexpr int32_t kWidth = 160;
    static constexpr int32_t kHeight = 120;

    struct Demo
    {
        ImageDisplay display;
        RendererSettings settings{.finestBlockPixels = 1, .lensFlares = true};
        std::unique_ptr<DemoAssembly> demo;
        Demo()
        {
            display.configure(kWidth, kHeight, 0.8f, 32, false);
            EXPECT_TRUE(display.createWindow());
            demo = std::make_unique<DemoAssembly>(display, settings);
            EXPECT_TRUE(demo->createFonts());
            demo->createWorld();
        }
        std::vector<uint8_t> picture() const
        {
            std::vector<uint8_t> rgb(kWidth * kHeight * 3);
            display.readRgb(rgb.data());
            return rgb;
        }
    };

    // The first frame of a demo started at t, as a fresh `--start` would draw it.
    static std::vector<uint8_t> freshFrame(int32_t t)
    {
        Demo fresh;
        fresh.demo->drawFrame(t);
        return fresh.picture();
    }
};

TEST_F(ViewerPictures, ASceneEnteredBySeekingBackIsDrawnAsAFreshStartDrawsIt)
{
    struct Case
    {
        const char* what;
        int32_t start;
        int32_t lefts; // Left presses after two frames
    };
    std::vector<Case> cases;
    for (int32_t k = 0; k < S::kSceneCount; ++k)
        cases.push_back({DemoScenes::kNames[k], S::sceneStart(k) + 20000, 3});
    cases.push_back({"candy from the music title card", S::blockStart(2) + 2000, 1});
    cases.push_back({"balance from the credits", S::kCreditsStart + 1000, 2});

    Demo played;
    for (const Case& c : cases)
    {
        std::vector<Press> presses(static_cast<size_t>(c.lefts), Press{2, ViewerKey::Left});
        KeyScriptPlatform platform(kStep, presses, 3);
        ViewerControls viewer(nullptr, nullptr, false);
        MainLoop(*played.demo, nullptr, nullptr, platform, nullptr, nullptr, &viewer).run(c.start);
        // Pressed at start + 80 ms, drawn 40 ms later.
        const int32_t t = c.start + 80 - c.lefts * ViewerControls::kSeekStepMs + 40;
        EXPECT_TRUE(played.picture() == freshFrame(t)) << c.what << " at " << t;
    }
}

TEST_F(ViewerPictures, F12WritesTheFrameAsTheCpuDisplayDrawsItNamedAfterItsTime)
{
    TempDir folder;
    Demo played;
    // F12 before the third frame of a scene with lens flares in view.
    KeyScriptPlatform platform(kStep, {{2, ViewerKey::F12}}, 3);
    PngWriter png;
    ViewerControls viewer(nullptr, nullptr, false, folder.path(), &png);
    const int32_t start = S::sceneStart(1) + 25000;
    MainLoop(*played.demo, nullptr, nullptr, platform, nullptr, nullptr, &viewer).run(start);

    const int32_t t = start + 120;
    ASSERT_EQ(viewer.screenshotError(), "");
    EXPECT_EQ(viewer.screenshotPath(), folder / ScreenshotWriter::fileName(t));
    EXPECT_EQ(folder.names(), std::vector<std::string>{ScreenshotWriter::fileName(t)});
    int32_t width = 0, height = 0;
    const std::vector<uint8_t> written = decodePngRgb(viewer.screenshotPath(), &width, &height);
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
    EXPECT_TRUE(written == freshFrame(t));
}

TEST_F(ViewerPictures, AScreenshotThatCannotBeWrittenSaysWhyAndTheDemoGoesOn)
{
    TempDir folder;
    const std::string notAFolder = folder / "file";
    {
        std::FILE* f = std::fopen(notAFolder.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("kept", f);
        std::fclose(f);
    }
    Demo played;
    KeyScriptPlatform platform(kStep, {{1, ViewerKey::F12}}, 6);
    PngWriter png;
    ViewerControls viewer(nullptr, nullptr, false, notAFolder, &png);
    MainLoop loop(*played.demo, nullptr, nullptr, platform, nullptr, nullptr, &viewer);
    EXPECT_EQ(loop.run(S::sceneStart(0) + 1000), MainLoop::Result::Quit);
    EXPECT_EQ(loop.framesDrawn(), 6) << "the demo goes on after the failed screenshot";
    EXPECT_EQ(viewer.screenshotPath(), "");
    EXPECT_NE(viewer.screenshotError().find("Not a directory"), std::string::npos) << viewer.screenshotError();
    EXPECT_EQ(folder.names(), std::vector<std::string>{"file"});
}

TEST_F(ViewerLoop, AFailedScreenshotIsShownInTheCornerForTwoSeconds)
{
    // This display cannot read its picture back.
    const Run run = play(S::sceneStart(0) + 1000, {{1, ViewerKey::F12}}, 3);
    ASSERT_EQ(run.frames.size(), 3u);
    auto notice = [](const Frame& f)
    {
        for (const auto& c : f.calls)
            if (c.op == Op::Text && c.text.rfind("No screenshot: ", 0) == 0)
                return c;
        return CallRecordingDisplay::Call();
    };
    EXPECT_TRUE(notice(run.frames[0]).text.empty());
    EXPECT_EQ(notice(run.frames[1]).text, "No screenshot: the picture cannot be read back from this display");
    EXPECT_GT(notice(run.frames[1]).y, 480 / 2) << "in the bottom corner";
    EXPECT_FALSE(notice(run.frames[2]).text.empty()) << "still there in the next frame";
}

} // namespace
