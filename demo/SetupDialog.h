#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "demo/RunSettings.h"

class Display;
class SoundLibrary;

// One entry of a setup-dialog list: what it shows, and the value it stands for in native units.
struct SetupChoice
{
    const char* label;
    int32_t value;
};

// What the user has selected in the setup dialog: one index per list, -1 for no selection.
struct SetupChoices
{
    int resolution = 0;
    int32_t width = 0; // a size of its own instead of the list's (0: the list's)
    int32_t height = 0;
    int bitDepth = 0;
    int mixingRate = 0;
    int audioDevice = 0;
    int detail = 0;
    int initialBlockSize = 0; // hidden list; stays on its first entry
    bool windowed = false;
    bool lensFlares = true;
    bool remastered = false; // the remastered look instead of the classic one
};

// The setup dialog's behaviour, apart from how it is drawn: the lists and their first
// selections, and what Start does (configure the display, initialise the sound system,
// set the renderer settings). SetupDialogWindow draws it and feeds it the user's input.
class SetupDialog
{
public:
    static constexpr int kStart = 1;  // the dialog ended with Start
    static constexpr int kCancel = 2; // the dialog ended with Cancel, Escape or closing it

    static constexpr int kResolutionCount = 5;
    static constexpr int kBitDepthCount = 2;
    static constexpr int kMixingRateCount = 2;
    static constexpr int kDetailCount = 4;
    static constexpr int kInitialBlockSizeCount = 4;
    static const char* const kResolutionEntries[kResolutionCount];
    // The lists with their values (bits per pixel, hertz, pixels), read by the dialog and by the
    // command line alike.
    static const SetupChoice kBitDepths[kBitDepthCount];
    static const SetupChoice kMixingRates[kMixingRateCount];
    static const SetupChoice kDetails[kDetailCount];
    static const SetupChoice kInitialBlockSizes[kInitialBlockSizeCount];
    // The index of the entry with this value; -1 when there is none.
    template <int N>
    static int indexOf(const SetupChoice (&list)[N], int32_t value)
    {
        for (int i = 0; i < N; ++i)
            if (list[i].value == value)
                return i;
        return -1;
    }
    // The value of a selection; the first entry's for no selection or one outside the list.
    template <int N>
    static int32_t valueOf(const SetupChoice (&list)[N], int index)
    {
        return list[index >= 0 && index < N ? index : 0].value;
    }

    static constexpr int kChannels = 32;
    static constexpr unsigned int kInitFlags = 1;
    static constexpr size_t kDeviceNameBufferSize = 512;
    // After a sound failure's text and the system's reason: what it means and what to try.
    static constexpr const char* kSoundHint =
        "The demo plays on without music. Is a sound server (PipeWire or PulseAudio) running, and "
        "the device free? Another device, or SDL_AUDIODRIVER=alsa, may work.";

    // settings: the run's, which Start fills with the choices (what the dialog does not ask,
    // such as threads, presenter and automatic detail, it leaves as they are).
    SetupDialog(SoundLibrary& sound, Display& display, RunSettings& settings);

    // Fills the lists (the audio devices from the sound system) and selects the first entry of
    // each; the lens-flare box is checked, the "Windowed" box is not.
    void initialise();

    const std::vector<std::string>& deviceNames() const { return m_deviceNames; }
    SetupChoices& choices() { return m_choices; }
    const SetupChoices& choices() const { return m_choices; }

    // Start: fills the run's settings with the choices, configures the display, initialises
    // the sound system (on failure shows "Sound init error" and goes on silently). Returns kStart.
    int start();
    // After Start: whether the sound system is playing, and the settings chosen.
    bool soundEnabled() const { return m_soundEnabled; }
    const RunSettings& settings() const { return m_settings; }
    // What a set of choices stands for in native units (the screen, the sound, and the
    // renderer's detail, first block, flares and look); the rest of settings stays.
    static void fill(const SetupChoices& choices, RunSettings& settings);
    // Cancel (also Escape and closing the dialog). Returns kCancel.
    int cancel() const { return kCancel; }

    // The resolution of a list index; any index outside the list gives 320 x 240.
    static void resolutionFor(int index, int32_t& width, int32_t& height);

    // The sizes the dialog offers on a screen: the desktop's size first, then the five classic
    // sizes, then the screen's other modes, each once (an empty desktop size is left out).
    struct Size
    {
        int32_t width;
        int32_t height;
        bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    };
    static std::vector<Size> screenSizes(Size desktop, const std::vector<Size>& modes);

private:
    SoundLibrary& m_sound;
    Display& m_display;
    RunSettings& m_settings;
    bool m_soundEnabled = false;
    SetupChoices m_choices;
    std::vector<std::string> m_deviceNames;
};
