/*
 * Runs the whole DemoApplication against a real SDL window, GL display and OpenMPT module
 * playback, once to the end of the timeline and once cut short by a quit event. A forwarding sound
 * library sits between the application and the real one and logs calls on the way, so a test can
 * compare their order or read where the song stood once it started. Both tests first start and
 * stop SDL video as a probe and skip when that fails. Both then choose an audio driver through the
 * environment before the audio output is made, and run without the setup dialog.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/DemoApplication.h"
#include "platform/sdl/GLDisplay.h"
#include "platform/sdl/SdlEvents.h"
#include "platform/sdl/SdlWindow.h"
#include "music/OpenMptSoundLibrary.h"
#include "platform/sdl/SdlAudioOutput.h"
#include "platform/sdl/SdlVideo.h"
#include "tests/support/MessageRecorder.h"

namespace
{

// The real sound system with every call the demo makes written down on the way through.
class TracedSoundLibrary : public SoundLibrary
{
public:
    explicit TracedSoundLibrary(OpenMptSoundLibrary& real) : m_real(real) {}
    std::vector<std::string> calls;
    double positionAtPlay = -1.0; // where the song stood right after playSong, in seconds

    // The comma operator logs the call first and then returns the real library's result.
    float getVersion() override { return note("getVersion"), m_real.getVersion(); }
    bool setOutput(int type) override { return note("setOutput " + std::to_string(type)), m_real.setOutput(type); }
    bool setFileCallbacks(MusicOpenCallback o, MusicCloseCallback c, MusicReadCallback r, MusicSeekCallback s,
                          MusicTellCallback t, void* user) override
    {
        return note("setFileCallbacks"), m_real.setFileCallbacks(o, c, r, s, t, user);
    }
    // The driver queries are forwarded without an entry, so the expected call list does not depend
    // on how often they are asked.
    int getNumDrivers() override { return m_real.getNumDrivers(); }
    const char* getDriverName(int i) override { return m_real.getDriverName(i); }
    bool setDriver(int i) override { return note("setDriver " + std::to_string(i)), m_real.setDriver(i); }
    bool init(int rate, int channels, unsigned int flags) override
    {
        // Called before it is noted, because the entry carries the outcome.
        const bool ok = m_real.init(rate, channels, flags);
        note(std::string("init ") + (ok ? "ok" : "failed"));
        return ok;
    }
    int getError() override { return note("getError"), m_real.getError(); }
    void close() override { note("close"), m_real.close(); }
    MusicModule* loadSong(const char* name) override
    {
        MusicModule* song = m_real.loadSong(name);
        note(std::string("loadSong ") + name + (song ? " ok" : " failed"));
        return song;
    }
    bool setMasterVolume(MusicModule* s, int v) override
    {
        // Values between the two ends are passed on without an entry, so a gradual volume change
        // leaves just its end points in the log.
        if (v == 128 || v == 0)
            note("setMasterVolume " + std::to_string(v));
        return m_real.setMasterVolume(s, v);
    }
    bool playSong(MusicModule* s) override
    {
        note("playSong");
        const bool ok = m_real.playSong(s);
        // Read straight after the start, before playback has had time to move far. The field keeps
        // -1.0 if playSong is never called.
        positionAtPlay = m_real.songPosition(s);
        return ok;
    }
    bool stopSong(MusicModule* s) override { return note("stopSong"), m_real.stopSong(s); }
    bool freeSong(MusicModule* s) override { return note("freeSong"), m_real.freeSong(s); }
    bool setSongPosition(MusicModule* s, int ms) override
    {
        return note("setSongPosition " + std::to_string(ms)), m_real.setSongPosition(s, ms);
    }

private:
    void note(const std::string& call)
    {
        // Merges repeats that follow each other: several setMasterVolume 0 calls in a row give one
        // entry, but the same call after a different one is logged again.
        if (calls.empty() || calls.back() != call)
            calls.push_back(call);
    }
    // Not owned. The tests declare the real library before this wrapper, so it is destroyed after
    // it.
    OpenMptSoundLibrary& m_real;
};

// The whole program on the test machine's display with SDL's dummy audio output: no dialog,
// the last seconds of the timeline, the real window, scenes, module and sound system.
TEST(DemoEndToEnd, PlaysTheLastSecondsWithMusicAndEndsWithCodeZero)
{
    {
        std::string error;
        if (!SdlVideo::start(error))
            GTEST_SKIP() << "needs a display: " << error;
        SdlVideo::stop();
    }
    // The final 0 keeps a driver that the environment already names; the dummy is used only when
    // none is set.
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    SdlAudioOutput audio;
    OpenMptSoundLibrary real(&audio);
    TracedSoundLibrary sound(real);
    // Declared ahead of the display and the events because both are built on this window, and
    // locals are destroyed in reverse order.
    SdlWindow displayWindow;
    GLDisplay display{displayWindow};
    SdlEvents platform(displayWindow);
    MessageRecorder messages;
    DemoApplication app(sound, OpenMptSoundLibrary::kMinimumVersion, OpenMptSoundLibrary::kLibraryName, display,
                        platform, [](SetupDialog&) { return SetupDialog::kCancel; });

    DemoApplication::Options options;
    options.skipDialog = true;
    options.presets.windowed = true;
    options.presets.detail = 3;
    // Late enough that the run reaches the end of the timeline by itself. The same number must
    // come back in the setSongPosition entry below.
    options.startMs = 309500;
    EXPECT_EQ(app.run(options), DemoApplication::kExitDemoRan);
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_TRUE(app.soundEnabled());

    // The whole list is compared, so an extra, missing or reordered call fails the test, a
    // getError included. The position has to be set before playSong, and the song stopped and
    // freed before close.
    const std::vector<std::string> expected = {
        "getVersion",
        "setOutput 1",
        "setFileCallbacks",
        "setDriver 0",
        "init ok",
        "loadSong dezazerudiv.xm ok",
        "setMasterVolume 128",
        "setSongPosition 309500",
        "playSong",
        "setMasterVolume 0",
        "stopSong",
        "freeSong",
        "close",
    };
    EXPECT_EQ(sound.calls, expected);
}

// The frames of a real window, ended by the quit event after a few polls.
class QuitSoon : public LoopPlatform
{
public:
    explicit QuitSoon(SdlWindow& window) : m_events(window) {}
    bool pollEvent(bool& quit) override
    {
        // Polls 1 to 3 go to the real events; from the fourth on, each reports quit. This counts
        // calls, not frames.
        if (++m_polls > 3)
        {
            quit = true;
            return true;
        }
        return m_events.pollEvent(quit);
    }
    uint32_t ticks() override { return m_events.ticks(); }

private:
    SdlEvents m_events;
    int m_polls = 0;
};

// A late start plays the music from the same time as the picture, not from its beginning.
TEST(DemoEndToEnd, ALateStartPlaysTheMusicFromTheStartTime)
{
    {
        std::string error;
        if (!SdlVideo::start(error))
            GTEST_SKIP() << "needs a display: " << error;
        SdlVideo::stop();
    }
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    SdlAudioOutput audio;
    OpenMptSoundLibrary real(&audio);
    TracedSoundLibrary sound(real);
    SdlWindow window;
    GLDisplay display{window};
    QuitSoon platform(window);
    MessageRecorder messages;
    DemoApplication app(sound, OpenMptSoundLibrary::kMinimumVersion, OpenMptSoundLibrary::kLibraryName, display,
                        platform, [](SetupDialog&) { return SetupDialog::kCancel; });
    DemoApplication::Options options;
    options.skipDialog = true;
    options.presets.windowed = true;
    options.presets.detail = 3;
    options.startMs = 199000;
    EXPECT_EQ(app.run(options), DemoApplication::kExitDemoRan);
    // Without sound the position could still be its initial -1.0, so the test stops here with the
    // clearer failure.
    ASSERT_TRUE(app.soundEnabled());
    // Within one audio block (1024 frames at 22050 Hz, 46 ms) of the start time.
    EXPECT_NEAR(sound.positionAtPlay, 199.0, 0.05);
}

} // namespace
