#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "raytracer/AnatomyOverlay.h"
#include "demo/DemoAssembly.h"
#include "demo/RunSettings.h"
#include "demo/SetupDialog.h"
#include "music/MusicCallbacks.h"

class Display;
class PictureSaver;
class LoopPlatform;
class SoundLibrary;
struct MusicModule;

// The program's entry procedure: checks the sound system, asks the setup questions, loads the
// music, opens the window, builds the fonts, the six scenes and the credits, starts the music,
// plays the timeline and shuts everything down in the reverse order. It owns every long-lived
// object of a run.
class DemoApplication
{
public:
    static constexpr int kExitDemoRan = 0;    // the demo ran (to its end, or stopped by the user)
    static constexpr int kExitNotStarted = 1; // stopped before the demo started
    static constexpr int kExitUsage = 2;      // an option named something that does not exist
    static constexpr const char* kMusicName = "dezazerudiv.xm";

    // Runs the setup dialog; returns SetupDialog::kStart, SetupDialog::kCancel, or -1 when no
    // dialog can be shown at all (the reason has been reported).
    using DialogRunner = std::function<int(SetupDialog&)>;

    struct Options
    {
        SetupChoices presets;      // the dialog's selections when it opens
        bool presetDevice = false; // presets.audioDevice was given (otherwise the first device)
        std::string deviceName;    // without presetDevice: the device of this name, when listed
        // Called when the user has pressed the dialog's Start (not with skipDialog), with the
        // choices and the chosen device's name ("" for none), for the next run to preselect.
        std::function<void(const SetupChoices& choices, const std::string& deviceName)> remember;
        bool skipDialog = false;       // act as if Start was pressed on the presets
        int32_t startMs = 0;           // where the timeline starts (0: the beginning)
        bool listAudioDevices = false; // print the numbered audio devices and stop
        bool statistics = false;       // print frame-time statistics per timeline section at the end
        // The run's settings the dialog does not ask: the renderer's threads, presenter and automatic
        // detail, the screen's vsync, desktop size, mode switch, aspect and refresh interval. The
        // run starts from these; the dialog's Start fills the rest (SetupDialog::fill).
        RunSettings settings;
        bool loop = false;                // the timeline starts again after its end, until the user quits
        int32_t quitFadeMs = 0;           // the music fades out over this long when the user quits
        SoundSystemCredit soundSystem;    // the credits' lines on what plays the music (the platform's)
        std::string screenshotFolder;     // where F12 puts its pictures; "" for the user's pictures folder
        PictureSaver* pictures = nullptr; // how F12 keeps its pictures (the platform's); null: not at all
        AnatomyOverlay::Mode show = AnatomyOverlay::Mode::Off; // how the frames are made, drawn over them
    };

    // minimumSoundVersion and soundLibraryName describe the sound system the program was built for;
    // sceneFactory makes the scenes (the demo's own by default).
    DemoApplication(SoundLibrary& sound, float minimumSoundVersion, const char* soundLibraryName, Display& display,
                    LoopPlatform& platform, DialogRunner dialog,
                    DemoAssembly::SceneFactory sceneFactory = DemoAssembly::SceneFactory());

    // The whole run; returns the process exit code.
    int run(const Options& options);
    // What the run started with, once the dialog was answered: its settings, and whether the
    // music plays.
    const RunSettings& settings() const { return m_settings; }
    bool soundEnabled() const { return m_soundEnabled; }

private:
    void applyPresets(SetupDialog& dialog, const Options& options) const;
    // Whether the demo's renderer can hold a frame of the display's size; says so when not.
    bool pictureFits(DemoAssembly& demo) const;
    // Lowers the song's volume to silence over fadeMs, from where the timeline left it at t.
    void fadeOut(MusicModule* song, int32_t t, int32_t fadeMs) const;

    SoundLibrary& m_sound;
    MusicCallbacks m_musicFile; // the music module's file, read by m_sound
    float m_minimumSoundVersion;
    const char* m_soundLibraryName;
    Display& m_display;
    LoopPlatform& m_platform;
    DialogRunner m_dialog;
    DemoAssembly::SceneFactory m_sceneFactory;
    RunSettings m_settings; // the run's one settings value: the dialog fills it, the demo reads it
    bool m_soundEnabled = false;
};
