#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <memory>
#include <utility>
#include <vector>

#include "demo/DemoAssembly.h"
#include "demo/FrameStatistics.h"
#include "demo/LoopPlatform.h"
#include "demo/MainLoop.h"
#include "music/SoundLibrary.h"
#include "tests/support/PrintedStatistics.h"
#include "raytracer/Scene.h"
#include "tests/support/TimelineDoubles.h"

namespace
{

using Op = CallRecordingDisplay::Op;

// Events and a clock on a script: every poll takes the next scripted event (none once the
// script is used up), and the clock moves on by `step` ms whenever no event was waiting, that
// is, just before each frame.
class ScriptedPlatform : public LoopPlatform
{
public:
    enum Event
    {
        None,
        Other,
        Quit
    };

    ScriptedPlatform(uint32_t start, uint32_t step, std::vector<Event> script = {})
        : m_now(start), m_step(step), m_script(std::move(script))
    {
    }

    bool pollEvent(bool& quit) override
    {
        ++polls;
        const Event e = m_next < m_script.size() ? m_script[m_next++] : None;
        if (e == None)
        {
            m_now += m_step;
            if (timed != nullptr && timed->stageTimes() != nullptr)
                timed->stageTimes()->add(FrameStages::Trace, traceMs);
            return false;
        }
        quit = e == Quit;
        return true;
    }
    uint32_t ticks() override { return m_now; }

    int polls = 0;
    // When set, every frame adds this much tracing time to the stages the display was lent,
    // as a scene would.
    const Display* timed = nullptr;
    double traceMs = 0.0;

private:
    uint32_t m_now;
    uint32_t m_step;
    std::vector<Event> m_script;
    size_t m_next = 0;
};

// Records the volume calls; any other music call during the loop is a fault.
class RecordingSound : public SoundLibrary
{
public:
    float getVersion() override { return 3.4f; }
    bool setOutput(int) override { return unexpected(); }
    bool setFileCallbacks(MusicOpenCallback, MusicCloseCallback, MusicReadCallback, MusicSeekCallback,
                          MusicTellCallback, void*) override
    {
        return unexpected();
    }
    int getNumDrivers() override { return unexpected(); }
    const char* getDriverName(int) override { return ""; }
    bool setDriver(int) override { return unexpected(); }
    bool init(int, int, unsigned int) override { return unexpected(); }
    int getError() override { return 0; }
    void close() override { unexpected(); }
    MusicModule* loadSong(const char*) override { return unexpected(), nullptr; }
    bool setMasterVolume(MusicModule* song, int volume) override
    {
        volumes.push_back(volume);
        songs.push_back(song);
        return true;
    }
    bool playSong(MusicModule*) override { return unexpected(); }
    bool stopSong(MusicModule*) override { return unexpected(); }
    bool freeSong(MusicModule*) override { return unexpected(); }

    std::vector<int> volumes;
    std::vector<MusicModule*> songs;
    int otherCalls = 0;

private:
    bool unexpected()
    {
        ++otherCalls;
        return false;
    }
};

MusicModule* fakeSong()
{
    static int storage;
    return reinterpret_cast<MusicModule*>(&storage);
}

struct MainLoopFixture : ::testing::Test
{
    CallRecordingDisplay display{640, 480};
    // The demo with empty worlds whose frames are markers.
    MarkerPlayer markers{display};
    RendererSettings settings;
    DemoAssembly demo{display, settings, {}, [](int32_t) { return std::make_unique<Scene>(); }, &markers};
    RecordingSound sound;

    MainLoopFixture()
    {
        EXPECT_TRUE(demo.createFonts());
        demo.createWorld();
        display.calls.clear();
    }

    // Frames as the list of calls between a clear and the following swap.
    std::vector<std::vector<CallRecordingDisplay::Call>> frames() const
    {
        std::vector<std::vector<CallRecordingDisplay::Call>> out;
        bool open = false;
        for (const auto& c : display.calls)
        {
            if (c.op == Op::Clear)
            {
                EXPECT_FALSE(open) << "a frame was cleared again before its swap";
                out.emplace_back();
                open = true;
            }
            else if (c.op == Op::Swap)
            {
                EXPECT_TRUE(open) << "swap without a frame";
                open = false;
            }
            else
            {
                EXPECT_TRUE(open) << "drawing outside a frame";
                if (!out.empty())
                    out.back().push_back(c);
            }
        }
        EXPECT_FALSE(open) << "the last frame was not swapped";
        return out;
    }
};

TEST_F(MainLoopFixture, LateStartPlaysToTheEndWithTheMusicFollowingTheFade)
{
    ScriptedPlatform platform(5000, 250);
    MainLoop loop(demo, &sound, fakeSong(), platform);
    EXPECT_EQ(loop.run(306000), MainLoop::Result::TimelineOver);

    // Frames at 306250, 306500, ... up to the first time past 311000, 311250, which is still
    // drawn and swapped.
    const auto drawn = frames();
    ASSERT_EQ(drawn.size(), 21u);
    EXPECT_EQ(loop.framesDrawn(), 21);
    for (const auto& c : display.only(Op::Clear))
    {
        EXPECT_FLOAT_EQ(c.colour.x, 0.0f);
        EXPECT_FLOAT_EQ(c.colour.y, 0.0f);
        EXPECT_FLOAT_EQ(c.colour.z, 0.0f);
    }
    // The first frame: the last scene, then the credits' lines, no fade yet.
    ASSERT_GE(drawn.front().size(), 2u);
    EXPECT_EQ(drawn.front()[0].op, Op::Gradient);
    EXPECT_EQ(drawn.front()[0].iy, 306250 - 205000);
    for (size_t i = 1; i < drawn.front().size(); ++i)
        EXPECT_NE(drawn.front()[i].op, Op::Fade);
    EXPECT_TRUE(std::any_of(drawn.front().begin() + 1, drawn.front().end(),
                            [](const CallRecordingDisplay::Call& c)
                            { return c.op == Op::CentredText || c.op == Op::Text; }));
    // The last frame: the scene under a fade beyond black (e = 4250).
    ASSERT_EQ(drawn.back().size(), 2u);
    EXPECT_EQ(drawn.back()[1].op, Op::Fade);
    EXPECT_FLOAT_EQ(drawn.back()[1].opacity, 1.0625f);

    // One volume per frame after 307000: 17 frames, from 3750 * 128 / 4000 = 120 down to 0.
    ASSERT_EQ(sound.volumes.size(), 17u);
    EXPECT_EQ(sound.volumes.front(), 120);
    EXPECT_EQ(sound.volumes[7], 64); // e = 2000
    EXPECT_EQ(sound.volumes[15], 0); // e = 4000
    EXPECT_EQ(sound.volumes[16], 0); // e = 4250, not negative
    for (size_t i = 1; i < sound.volumes.size(); ++i)
        EXPECT_LE(sound.volumes[i], sound.volumes[i - 1]);
    for (MusicModule* song : sound.songs)
        EXPECT_EQ(song, fakeSong());
    EXPECT_EQ(sound.otherCalls, 0);
}

TEST_F(MainLoopFixture, SilentRunMakesNoMusicCall)
{
    ScriptedPlatform platform(0, 1000);
    MainLoop loop(demo, nullptr, nullptr, platform);
    EXPECT_EQ(loop.run(305000), MainLoop::Result::TimelineOver);
    EXPECT_EQ(frames().size(), 7u); // 306000 .. 312000
    EXPECT_TRUE(sound.volumes.empty());
}

TEST_F(MainLoopFixture, StatisticsCountEveryFrameInItsSection)
{
    ScriptedPlatform platform(0, 1000);
    FrameStatistics statistics(100);
    MainLoop loop(demo, nullptr, nullptr, platform, &statistics);
    EXPECT_EQ(loop.run(305000), MainLoop::Result::TimelineOver);
    EXPECT_EQ(statistics.frameCount(), 7); // 306000 .. 312000
    const std::string text = printedStatistics(statistics);
    EXPECT_NE(text.find("credits                  1"), std::string::npos) << text;
    EXPECT_NE(text.find("final fade               6"), std::string::npos) << text;
    EXPECT_NE(text.find("whole run                7"), std::string::npos) << text;
}

// Each frame's stage times are recorded with it and then cleared, so every frame shows its own.
TEST_F(MainLoopFixture, StageTimesAreTakenOncePerFrame)
{
    ScriptedPlatform platform(0, 1000);
    platform.timed = &display;
    platform.traceMs = 4.0;
    FrameStatistics statistics(100);
    MainLoop loop(demo, nullptr, nullptr, platform, &statistics);
    EXPECT_EQ(display.stageTimes(), nullptr);
    EXPECT_EQ(loop.run(305000), MainLoop::Result::TimelineOver);
    EXPECT_EQ(display.stageTimes(), nullptr) << "the loop's stage times outlived its run on the display";
    const std::string text = printedStatistics(statistics);
    const size_t table = text.find("by stage");
    ASSERT_NE(table, std::string::npos) << text;
    char line[80];
    std::snprintf(line, sizeof line, "%-18s %7d %9.2f %9.2f", "final fade", 6, 4.0, 0.0);
    EXPECT_NE(text.find(line, table), std::string::npos) << text;
    std::snprintf(line, sizeof line, "%-18s %7d %9.2f %9.2f", "whole run", 7, 4.0, 0.0);
    EXPECT_NE(text.find(line, table), std::string::npos) << text;
}

TEST_F(MainLoopFixture, NoFrameIsDrawnWhileEventsWait)
{
    using E = ScriptedPlatform;
    ScriptedPlatform platform(0, 100, {E::Other, E::Other, E::None, E::Other, E::None, E::None, E::Quit});
    MainLoop loop(demo, &sound, fakeSong(), platform);
    EXPECT_EQ(loop.run(), MainLoop::Result::Quit);
    EXPECT_EQ(platform.polls, 7);
    EXPECT_EQ(frames().size(), 3u);
    EXPECT_TRUE(sound.volumes.empty());
}

TEST_F(MainLoopFixture, QuitLeavesAtOnceAtAnyMoment)
{
    for (int32_t start : {0, 7500, 100000, 250000, 309000})
    {
        display.calls.clear();
        ScriptedPlatform platform(0, 100, {ScriptedPlatform::None, ScriptedPlatform::Quit});
        MainLoop loop(demo, &sound, fakeSong(), platform);
        EXPECT_EQ(loop.run(start), MainLoop::Result::Quit) << start;
        EXPECT_EQ(loop.framesDrawn(), 1) << start;
        EXPECT_EQ(platform.polls, 2) << start;
    }
}

TEST_F(MainLoopFixture, TheFirstFramesOfTheDemoShowTheIntro)
{
    ScriptedPlatform platform(123456, 500, {ScriptedPlatform::None, ScriptedPlatform::None, ScriptedPlatform::Quit});
    MainLoop loop(demo, &sound, fakeSong(), platform);
    loop.run();
    const auto drawn = frames();
    ASSERT_EQ(drawn.size(), 2u);
    // t = 500: the group name under a fade-in of 0.75; t = 1000: 0.5.
    ASSERT_EQ(drawn[0].size(), 4u);
    EXPECT_EQ(drawn[0][0].text, "Ka");
    EXPECT_FLOAT_EQ(drawn[0][3].opacity, 0.75f);
    EXPECT_FLOAT_EQ(drawn[1][3].opacity, 0.5f);
}

TEST_F(MainLoopFixture, TheTickCounterMayWrapAround)
{
    // The clock starts 256 ms before the 32-bit tick counter wraps; the timeline goes on.
    ScriptedPlatform platform(0xFFFFFF00u, 1000);
    MainLoop loop(demo, &sound, fakeSong(), platform);
    EXPECT_EQ(loop.run(306000), MainLoop::Result::TimelineOver);
    EXPECT_EQ(loop.framesDrawn(), 6); // 307000 .. 312000
    EXPECT_EQ(sound.volumes, (std::vector<int>{96, 64, 32, 0, 0}));
}

} // namespace
