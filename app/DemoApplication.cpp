/*
 * Takes one run of the program from the sound version check to the exit code. Control goes
 * straight down run(), and each step that fails returns early with a code saying how far it got.
 * The SoundSession local closes the sound system on those returns, while the display is shut down
 * by hand once its window exists. The settings member is copied from the options, handed to the
 * setup dialog and then read by the renderer and the frame loop, so the dialog has to be answered
 * before the demo is built.
 */
#include "app/DemoApplication.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "demo/DemoAssembly.h"
#include "demo/AutoDetail.h"
#include "demo/FrameStatistics.h"
#include "demo/MainLoop.h"
#include "demo/TimelineSchedule.h"
#include "demo/ViewerControls.h"
#include "display/Display.h"
#include "core/MessageBox.h"
#include "geometry/Vector3.h"
#include "music/MusicCallbacks.h"
#include "music/SoundLibrary.h"
#include "raytracer/FrameRenderer.h"

namespace
{

// What the sound system holds during a run, closed the one way on every path out: the song
// stopped (once it plays) and freed, then the system closed. Not closed at all once the setup
// dialog has found it unusable (it closed it itself).
struct SoundSession
{
    SoundLibrary& sound;
    MusicModule* song = nullptr;
    // Set only after playSong, so a song that was loaded but never started is freed without being
    // stopped.
    bool playing = false;
    bool open = true;

    ~SoundSession() { close(); }
    void close()
    {
        if (!open)
            return;
        // Cleared before the work, so the destructor does nothing after run() has closed the
        // session itself.
        open = false;
        if (song != nullptr)
        {
            if (playing)
                sound.stopSong(song);
            sound.freeSong(song);
        }
        sound.close();
    }
};

} // namespace

DemoApplication::DemoApplication(SoundLibrary& sound, float minimumSoundVersion, const char* soundLibraryName,
                                 Display& display, LoopPlatform& platform, DialogRunner dialog,
                                 DemoAssembly::SceneFactory sceneFactory)
    : m_sound(sound), m_minimumSoundVersion(minimumSoundVersion), m_soundLibraryName(soundLibraryName),
      m_display(display), m_platform(platform), m_dialog(std::move(dialog)), m_sceneFactory(std::move(sceneFactory))
{
}

// Replaces all the dialog's choices with the presets, then settles the device: an explicit number
// stands as given, otherwise a listed name wins, otherwise the device the dialog had already
// selected is put back.
void DemoApplication::applyPresets(SetupDialog& dialog, const Options& options) const
{
    SetupChoices& choices = dialog.choices();
    // Saved first because the next assignment overwrites the whole structure, device included.
    const int device = choices.audioDevice;
    choices = options.presets;
    if (options.presetDevice)
        return;
    choices.audioDevice = device;
    const std::vector<std::string>& names = dialog.deviceNames();
    const auto named = std::find(names.begin(), names.end(), options.deviceName);
    if (!options.deviceName.empty() && named != names.end())
        choices.audioDevice = static_cast<int>(named - names.begin());
}

// Blocks the caller while it lowers the volume in steps of 10 ms. A fadeMs of 500 gives 50 steps,
// and from a volume of 100 the first sets 98 and the last sets 0. Anything under 20 ms is a single
// step straight to silence.
void DemoApplication::fadeOut(MusicModule* song, int32_t t, int32_t fadeMs) const
{
    const int32_t fading = TimelineSchedule::musicVolume(t);
    // A negative value means the timeline sets no volume at t, so the fade starts from the normal
    // one.
    const int32_t from = fading >= 0 ? fading : TimelineSchedule::kNormalVolume;
    constexpr int32_t kStepMs = 10;
    const int32_t steps = std::max(1, fadeMs / kStepMs);
    for (int32_t i = 1; i <= steps; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
        m_sound.setMasterVolume(song, from * (steps - i) / steps);
    }
}

// Called twice by run(): for the size asked for, before the music is loaded, and again for the
// size the window really got.
bool DemoApplication::pictureFits(DemoAssembly& demo) const
{
    if (demo.renderer().fitGrid(m_display))
        return true;
    char text[256];
    std::snprintf(text, sizeof text, "Not enough memory for a %dx%d frame.", m_display.width(), m_display.height());
    MessageBox::show("Error", text);
    return false;
}

int DemoApplication::run(const Options& options)
{
    // The sound system must be recent enough for what the program asks of it.
    if (m_sound.getVersion() < m_minimumSoundVersion)
    {
        char text[256];
        std::snprintf(text, sizeof text,
                      "%s Error : You are using the wrong %s version!  You should be using %s %.1f\n",
                      m_soundLibraryName, m_soundLibraryName, m_soundLibraryName, m_minimumSoundVersion);
        MessageBox::show("Error", text);
        return kExitNotStarted;
    }
    m_sound.setOutput(SoundLibrary::kOutputSystem);
    m_musicFile.attachTo(m_sound);
    // Created after the version check, so that return closes nothing; every later return goes
    // through its destructor.
    SoundSession session{m_sound};

    // Copied before the dialog is constructed, because the dialog works on m_settings.
    m_settings = options.settings;
    SetupDialog dialog(m_sound, m_display, m_settings);
    dialog.initialise();
    const std::vector<std::string>& devices = dialog.deviceNames();
    if (options.listAudioDevices)
    {
        if (devices.empty())
        {
            // Nothing to list is an answer too, and with a driver named that cannot start, its cause.
            // What the sound system said, when it said anything.
            const char* driver = std::getenv("SDL_AUDIODRIVER");
            const std::string reason = m_sound.errorReason();
            std::fprintf(stderr, "quorvinal: no audio devices found%s%s%s%s%s\n",
                         driver != nullptr && *driver != '\0' ? " (SDL_AUDIODRIVER is '" : "",
                         driver != nullptr && *driver != '\0' ? driver : "",
                         driver != nullptr && *driver != '\0' ? "': is that a sound driver this system has?)" : "",
                         reason.empty() ? "" : ": ", reason.c_str());
            return kExitNotStarted;
        }
        for (size_t i = 0; i < devices.size(); ++i)
            std::printf("%zu: %s\n", i, devices[i].c_str());
        return kExitDemoRan;
    }
    // Only a number given explicitly is refused; a device name that is not listed falls back
    // quietly in applyPresets. The negative test comes first because the cast would turn -1 into a
    // huge index.
    if (options.presetDevice &&
        (options.presets.audioDevice < 0 || static_cast<size_t>(options.presets.audioDevice) >= devices.size()))
    {
        std::fprintf(stderr, "quorvinal: there is no audio device %d; the devices are:\n", options.presets.audioDevice);
        for (size_t i = 0; i < devices.size(); ++i)
            std::fprintf(stderr, "  %zu: %s\n", i, devices[i].c_str());
        return kExitUsage;
    }
    applyPresets(dialog, options);
    // Both routes give the same kind of answer, and anything but kStart, such as a cancel or the
    // runner's -1, ends the run here.
    const int answer = options.skipDialog ? dialog.start() : m_dialog(dialog);
    if (answer != SetupDialog::kStart)
        return kExitNotStarted;
    if (!options.skipDialog && options.remember)
    {
        const int chosen = dialog.choices().audioDevice;
        // The choice may lie outside the list, for instance when there are no devices, and is then
        // remembered as an empty name.
        const bool listed = chosen >= 0 && static_cast<size_t>(chosen) < devices.size();
        options.remember(dialog.choices(), listed ? devices[static_cast<size_t>(chosen)] : std::string());
    }
    // Built only now because the renderer settings are complete once the dialog has started.
    DemoAssembly demo(m_display, m_settings.renderer, options.soundSystem, m_sceneFactory);
    if (!pictureFits(demo))
        return kExitNotStarted;
    m_soundEnabled = dialog.soundEnabled();
    const bool soundEnabled = m_soundEnabled;
    // With sound off the dialog has already closed the system, so the session must not close it
    // again.
    session.open = soundEnabled;
    if (soundEnabled)
    {
        session.song = m_sound.loadSong(kMusicName);
        // The session closes the system on this return and skips the song, which is still null.
        if (session.song == nullptr)
        {
            char text[512];
            std::snprintf(text, sizeof text, "%s\n", SoundLibrary::errorText(m_sound.getError()));
            MessageBox::show("Error", text);
            return kExitNotStarted;
        }
    }

    if (!m_display.createWindow())
        return kExitNotStarted;
    if (!pictureFits(demo)) // the window's picture may be larger than asked for
    {
        // From here on the window exists, so each early return shuts the display down first.
        m_display.shutdown();
        return kExitNotStarted;
    }
    m_display.clear(Vector3(0.0f, 0.0f, 0.0f));

    if (!demo.createFonts())
    {
        // The display has said which font is missing; nothing could be read without it.
        m_display.shutdown();
        return kExitNotStarted;
    }
    m_display.swapBuffers(); // a black window while the scenes load
    // Done before playSong, so the time spent loading scenes is not taken from the song.
    demo.createWorld();

    if (soundEnabled)
    {
        m_sound.setMasterVolume(session.song, 128);
        // The loop below starts from the same startMs, which keeps music and picture together.
        if (options.startMs > 0)
            m_sound.setSongPosition(session.song, options.startMs);
        m_sound.playSong(session.song);
        session.playing = true;
    }

    std::unique_ptr<FrameStatistics> statistics;
    if (options.statistics)
        statistics = std::make_unique<FrameStatistics>();
    std::unique_ptr<AutoDetail> autoDetail;
    if (m_settings.renderer.autoDetail)
    {
        // Supersampling is the remastered look's, where the picture is composed on the processor.
        const bool supersampling = m_settings.renderer.remastered() && m_display.compositor() != nullptr;
        autoDetail = std::make_unique<AutoDetail>(m_settings.screen.refreshMs, demo.detail(), supersampling);
    }
    // Null tells the viewer and the loop that there is no music; the song pointer is null then
    // too.
    SoundLibrary* music = soundEnabled ? &m_sound : nullptr;
    ViewerControls viewer(music, session.song, options.loop, options.screenshotFolder, options.pictures);
    viewer.setAnatomyMode(options.show);
    // The loop gets plain pointers to the objects above. They are declared before it and so
    // outlive it.
    MainLoop loop(demo, music, session.song, m_platform, statistics.get(), autoDetail.get(), &viewer);
    // The loop runs as the first operand, so it runs whatever the other conditions are. The fade
    // follows only when the user quits, not when the timeline ends by itself.
    if (loop.run(options.startMs) == MainLoop::Result::Quit && session.playing && options.quitFadeMs > 0)
        fadeOut(session.song, loop.lastTimeMs(), options.quitFadeMs);

    // Closed explicitly so that the music stops before the window goes, rather than at the end of
    // the function.
    session.close();
    m_display.shutdown();
    demo.release();
    if (statistics)
        statistics->print(stdout);
    return kExitDemoRan;
}
