/*
 * Takes the demo from a sound version check through setup, loading and playback to teardown, and
 * reports the outcome as an exit code. Whatever the setup step decides reaches the later steps
 * through the shared m_settings and m_display, which the demo's assembly is then built on. Each
 * early exit gives back what has been acquired by then, so a new step has to be matched in the
 * exits below it. Music starts after the world is built, at the same time offset as the main loop.
 */
#include "shell/DemoApplication.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>
#include <memory>

#include "demo/DemoAssembly.h"
#include "demo/AutoDetail.h"
#include "demo/FrameStatistics.h"
#include "demo/MainLoop.h"
#include "demo/ViewerControls.h"
#include "display/Display.h"
#include "display/MessageBox.h"
#include "geometry/Vector3.h"
#include "music/MusicCallbacks.h"
#include "music/SoundLibrary.h"

DemoApplication::DemoApplication(SoundLibrary& sound, float minimumSoundVersion, const char* soundLibraryName,
                                 Display& display, LoopPlatform& platform, DialogRunner dialog, DemoSettings& settings,
                                 DemoAssembly::SceneFactory sceneFactory)
    : m_sound(sound), m_minimumSoundVersion(minimumSoundVersion), m_soundLibraryName(soundLibraryName),
      m_display(display), m_platform(platform), m_dialog(std::move(dialog)), m_settings(settings),
      m_sceneFactory(std::move(sceneFactory))
{
}

// The presets replace the whole set of choices, so the dialog's own device is saved first and put
// back unless the options named one. Without that, a default device number in the presets would
// override the dialog's.
void DemoApplication::applyPresets(SetupDialog& dialog, const Options& options) const
{
    SetupChoices& choices = dialog.choices();
    const int device = choices.audioDevice;
    choices = options.presets;
    if (!options.presetDevice)
        choices.audioDevice = device;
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
    // The callbacks are installed before loadSong() asks for kMusicName, since the song's data is
    // read through them.
    m_sound.setFileCallbacks(musicOpen, musicClose, musicRead, musicSeek, musicTell);

    SetupDialog dialog(m_sound, m_display, m_settings);
    dialog.initialise();
    const std::vector<std::string>& devices = dialog.deviceNames();
    // The printed numbers are the indexes that a preset device is checked against below. Listing
    // counts as success although no demo is shown.
    if (options.listAudioDevices)
    {
        for (size_t i = 0; i < devices.size(); ++i)
            std::printf("%zu: %s\n", i, devices[i].c_str());
        m_sound.close();
        return kExitDemoRan;
    }
    // Valid numbers run from 0 to devices.size() - 1: with three devices 2 is accepted and 3
    // refused, and with none each preset device is refused. The check comes before applyPresets()
    // so that a bad index never reaches the dialog.
    if (options.presetDevice &&
        (options.presets.audioDevice < 0 || static_cast<size_t>(options.presets.audioDevice) >= devices.size()))
    {
        std::fprintf(stderr, "quorvinal: there is no audio device %d; the devices are:\n", options.presets.audioDevice);
        for (size_t i = 0; i < devices.size(); ++i)
            std::fprintf(stderr, "  %zu: %s\n", i, devices[i].c_str());
        m_sound.close();
        return kExitUsage;
    }
    applyPresets(dialog, options);
    // Both ways of starting see the same presets; skipping the dialog replaces the question, not
    // the setup done by start().
    const int answer = options.skipDialog ? dialog.start() : m_dialog(dialog);
    if (answer != SetupDialog::kStart)
    {
        m_sound.close();
        return kExitNotStarted;
    }
    if (!m_display.hasSampleGrid())
    {
        char text[256];
        std::snprintf(text, sizeof text, "Not enough memory for a %dx%d frame.", m_display.getWidth(),
                      m_display.getHeight());
        MessageBox::show("Error", text);
        m_sound.close();
        return kExitNotStarted;
    }

    // Stays null when sound is off, and is then passed on together with a null music pointer.
    MusicModule* song = nullptr;
    if (m_settings.soundEnabled)
    {
        song = m_sound.loadSong(kMusicName);
        if (song == nullptr)
        {
            char text[512];
            std::snprintf(text, sizeof text, "%s\n", SoundLibrary::errorText(m_sound.getError()));
            MessageBox::show("Error", text);
            m_sound.close();
            return kExitNotStarted;
        }
    }

    // For failures between loading the song and starting it. The normal end has its own sequence
    // because a playing song is stopped before it is freed.
    auto releaseMusic = [&]()
    {
        if (m_settings.soundEnabled)
        {
            m_sound.freeSong(song);
            m_sound.close();
        }
    };

    if (!m_display.createWindow())
    {
        releaseMusic();
        return kExitNotStarted;
    }
    m_display.clear(Vector3(0.0f, 0.0f, 0.0f));

    DemoAssembly demo(m_display, m_settings, m_sceneFactory);
    if (!demo.createFonts())
    {
        // The display has said which font is missing; nothing could be read without it.
        m_display.shutdown();
        releaseMusic();
        return kExitNotStarted;
    }
    m_display.swapBuffers(); // a black window while the scenes load
    demo.createWorld();

    // Volume and position are set before playSong(), so the first sound heard is already the one
    // at startMs. A start of 0 leaves the position as loaded.
    if (m_settings.soundEnabled)
    {
        m_sound.setMasterVolume(song, 128);
        if (options.startMs > 0)
            m_sound.setSongPosition(song, options.startMs);
        m_sound.playSong(song);
    }

    // Both helpers are optional: left empty, they reach the main loop as null pointers. They are
    // declared after demo and so destroyed before it, which matters for AutoDetail, as it is built
    // on demo.detail().
    std::unique_ptr<FrameStatistics> statistics;
    if (options.statistics)
        statistics = std::make_unique<FrameStatistics>();
    std::unique_ptr<AutoDetail> autoDetail;
    if (options.autoDetail)
        autoDetail = std::make_unique<AutoDetail>(options.refreshMs, demo.detail());
    SoundLibrary* music = m_settings.soundEnabled ? &m_sound : nullptr;
    ViewerControls viewer(music, song, options.loop);
    MainLoop loop(demo, music, song, m_platform, statistics.get(), autoDetail.get(), &viewer);
    loop.run(options.startMs);

    if (m_settings.soundEnabled)
    {
        m_sound.stopSong(song);
        m_sound.freeSong(song);
        m_sound.close();
    }
    m_display.shutdown();
    demo.release();
    if (statistics)
        statistics->print(stdout);
    return kExitDemoRan;
}
