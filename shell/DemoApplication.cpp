#include "shell/DemoApplication.h"

#include <cstdio>
#include <memory>

#include "geometry/Vector3.h"
#include "raytracer/Scene.h"
#include "scenes/BallsFallsScene.h"
#include "scenes/CandyScene.h"
#include "scenes/MusicScene.h"
#include "scenes/PillsScene.h"
#include "scenes/SheepScene.h"
#include "scenes/TicTacScene.h"
#include "shell/CreditsScroller.h"
#include "shell/DemoFonts.h"
#include "shell/Display.h"
#include "shell/MainLoop.h"
#include "shell/MessageBox.h"
#include "shell/MusicCallbacks.h"
#include "shell/SoundLibrary.h"
#include "shell/Timeline.h"

DemoApplication::DemoApplication(SoundLibrary& sound, float minimumSoundVersion, const char* soundLibraryName,
                                 Display& display, LoopPlatform& platform, DialogRunner dialog,
                                 DemoSettings& settings)
    : m_sound(sound),
      m_minimumSoundVersion(minimumSoundVersion),
      m_soundLibraryName(soundLibraryName),
      m_display(display),
      m_platform(platform),
      m_dialog(std::move(dialog)),
      m_settings(settings) {}

void DemoApplication::applyPresets(SetupDialog& dialog, const Options& options) const {
    SetupChoices& choices = dialog.choices();
    const int device = choices.audioDevice;
    choices = options.presets;
    if (!options.presetDevice) choices.audioDevice = device;
}

int DemoApplication::run(const Options& options) {
    // The sound system must be recent enough for what the program asks of it.
    if (m_sound.getVersion() < m_minimumSoundVersion) {
        char text[256];
        std::snprintf(text, sizeof text, "%s Error : You are using the wrong %s version!  You should be using %s %.02f\n",
                      m_soundLibraryName, m_soundLibraryName, m_soundLibraryName, m_minimumSoundVersion);
        MessageBox::show("Error", text);
        return kExitNotStarted;
    }
    m_sound.setOutput(SoundLibrary::kOutputSystem);
    m_sound.setFileCallbacks(musicOpen, musicClose, musicRead, musicSeek, musicTell);

    SetupDialog dialog(m_sound, m_display, m_settings);
    dialog.initialise();
    applyPresets(dialog, options);
    const int answer = options.skipDialog ? dialog.start() : m_dialog(dialog);
    if (answer != SetupDialog::kStart) {
        m_sound.close();
        return kExitNotStarted;
    }

    MusicModule* song = nullptr;
    if (m_settings.soundEnabled) {
        song = m_sound.loadSong(kMusicName);
        if (song == nullptr) {
            char text[512];
            std::snprintf(text, sizeof text, "%s\n", SoundLibrary::errorText(m_sound.getError()));
            MessageBox::show("Error", text);
            m_sound.close();
            return kExitNotStarted;
        }
    }

    auto releaseMusic = [&]() {
        if (m_settings.soundEnabled) {
            m_sound.freeSong(song);
            m_sound.close();
        }
    };

    if (!m_display.createWindow()) {
        releaseMusic();
        return kExitNotStarted;
    }
    m_display.clear(Vector3(0.0f, 0.0f, 0.0f));

    DemoFonts fonts;
    if (!fonts.create(m_display)) {
        // The display has said which font is missing; nothing could be read without it.
        m_display.shutdown();
        releaseMusic();
        return kExitNotStarted;
    }
    m_display.swapBuffers();  // a black window while the scenes load

    std::unique_ptr<Scene> scenes[Timeline::kSceneCount] = {
        std::make_unique<SheepScene>(), std::make_unique<CandyScene>(),  std::make_unique<MusicScene>(),
        std::make_unique<TicTacScene>(), std::make_unique<PillsScene>(), std::make_unique<BallsFallsScene>()};
    Scene* playOrder[Timeline::kSceneCount];
    for (int i = 0; i < Timeline::kSceneCount; ++i) {
        scenes[i]->m_finestBlockPoints = m_settings.finestBlockPoints;
        scenes[i]->m_initialBlockSize = m_settings.initialBlockSize;
        scenes[i]->m_lensFlares = m_settings.lensFlares;
        playOrder[i] = scenes[i].get();
    }
    for (auto& scene : scenes) scene->init();

    auto credits = std::make_unique<CreditsScroller>();
    credits->buildLines();
    credits->m_font = fonts.creditsFont();
    credits->m_lineSpacing = fonts.size[DemoFonts::Credits];
    credits->m_colour = Vector3(1.0f, 1.0f, 1.0f);
    credits->m_speed = 0.7f;

    if (m_settings.soundEnabled) {
        m_sound.setMasterVolume(song, 128);
        if (options.startMs > 0) m_sound.setSongPosition(song, options.startMs);
        m_sound.playSong(song);
    }

    MainLoop loop(m_display, fonts, playOrder, *credits, m_settings.soundEnabled ? &m_sound : nullptr, song,
                  m_platform);
    loop.run(options.startMs);

    if (m_settings.soundEnabled) {
        m_sound.stopSong(song);
        m_sound.freeSong(song);
        m_sound.close();
    }
    m_display.shutdown();
    credits.reset();
    for (int i = Timeline::kSceneCount - 1; i >= 0; --i) scenes[i].reset();
    return kExitDemoRan;
}
