/*
 * Holds the dialog's lists and turns the selections into a run's settings. initialise resets the
 * choices and reads the device names, the user's input then changes m_choices, and start converts
 * them with fill before it configures the display and opens the sound system. A sound failure is
 * shown but does not stop the start; soundEnabled tells the two outcomes apart.
 */
#include "demo/SetupDialog.h"

#include "display/View.h"

#include <algorithm>
#include <cstdio>

#include "display/Display.h"
#include "core/MessageBox.h"
#include "music/SoundLibrary.h"

const char* const SetupDialog::kResolutionEntries[kResolutionCount] = {"320 x 240", "512 x 384", "640 x 480",
                                                                       "800 x 600", "1024 x 768"};
const SetupChoice SetupDialog::kBitDepths[kBitDepthCount] = {{"32 BPP (Best quality)", 32}, {"16 BPP", 16}};
const SetupChoice SetupDialog::kMixingRates[kMixingRateCount] = {{"22 Khz", 22050}, {"44 Khz (Best quality)", 44100}};
const SetupChoice SetupDialog::kDetails[kDetailCount] = {
    {"1 x 1 (Best quality)", 1}, {"2 x 2", 2}, {"4 x 4", 4}, {"8 x 8", 8}};
const SetupChoice SetupDialog::kInitialBlockSizes[kInitialBlockSizeCount] = {
    {"4 x 4", 4}, {"8 x 8", 8}, {"16 x 16", 16}, {"32 x 32", 32}};

SetupDialog::SetupDialog(SoundLibrary& sound, Display& display, RunSettings& settings)
    : m_sound(sound), m_display(display), m_settings(settings)
{
}

void SetupDialog::initialise()
{
    m_choices = SetupChoices();
    m_deviceNames.clear();
    // The device count is asked again at every step, as a device may come or go meanwhile.
    for (int i = 0; i < m_sound.getNumDrivers(); ++i)
    {
        char name[kDeviceNameBufferSize];
        const char* driverName = m_sound.getDriverName(i);
        // A null name becomes an empty entry rather than being skipped, because the position in
        // the list is also the driver number given to setDriver. Longer names are cut to 511
        // characters.
        std::snprintf(name, sizeof name, "%s", driverName ? driverName : "");
        m_deviceNames.emplace_back(name);
    }
    // With no devices the selection is -1, which fill passes on as the device number.
    m_choices.audioDevice = m_deviceNames.empty() ? -1 : 0;
}

void SetupDialog::resolutionFor(int index, int32_t& width, int32_t& height)
{
    static const int32_t kSizes[kResolutionCount][2] = {{320, 240}, {512, 384}, {640, 480}, {800, 600}, {1024, 768}};
    if (index < 0 || index >= kResolutionCount)
        index = 0;
    width = kSizes[index][0];
    height = kSizes[index][1];
}

std::vector<SetupDialog::Size> SetupDialog::screenSizes(Size desktop, const std::vector<Size>& modes)
{
    std::vector<Size> sizes;
    auto add = [&sizes](Size size)
    {
        // The first occurrence keeps its place: a 1024 x 768 desktop stays at the front and is not
        // repeated among the classic sizes.
        if (size.width > 0 && size.height > 0 && std::find(sizes.begin(), sizes.end(), size) == sizes.end())
            sizes.push_back(size);
    };
    add(desktop);
    for (int r = 0; r < kResolutionCount; ++r)
    {
        Size size{0, 0};
        resolutionFor(r, size.width, size.height);
        add(size);
    }
    for (const Size& mode : modes)
        add(mode);
    return sizes;
}

void SetupDialog::fill(const SetupChoices& choices, RunSettings& settings)
{
    resolutionFor(choices.resolution, settings.screen.width, settings.screen.height);
    // A size of its own replaces the list's only when both sides are positive; 1280 x 0 leaves the
    // list's size in force.
    if (choices.width > 0 && choices.height > 0)
    {
        settings.screen.width = choices.width;
        settings.screen.height = choices.height;
    }
    // valueOf falls back to the first entry, so a selection of -1 gives 32 bits per pixel here.
    settings.screen.bitsPerPixel = valueOf(kBitDepths, choices.bitDepth);
    settings.screen.fullscreen = !choices.windowed;
    settings.sound.mixingRate = valueOf(kMixingRates, choices.mixingRate);
    settings.sound.device = choices.audioDevice;
    RendererSettings& renderer = settings.renderer;
    renderer.finestBlockPixels = valueOf(kDetails, choices.detail);
    renderer.firstBlockPixels = valueOf(kInitialBlockSizes, choices.initialBlockSize);
    renderer.lensFlares = choices.lensFlares;
    renderer.look = choices.remastered ? RendererSettings::Look::Remastered : RendererSettings::Look::Classic;
}

int SetupDialog::start()
{
    // Must come first, as the display and sound calls below read their values from m_settings.
    fill(m_choices, m_settings);
    const RunSettings::Screen& screen = m_settings.screen;
    m_display.configure(screen.width, screen.height, View::kClassicScale, screen.bitsPerPixel, screen.fullscreen);

    m_soundEnabled = true;
    m_sound.setDriver(m_settings.sound.device);
    if (!m_sound.init(m_settings.sound.mixingRate, kChannels, kInitFlags))
    {
        char text[1024];
        // The error and its reason are fetched before close is called on the sound system.
        const std::string reason = m_sound.errorReason();
        // The extra line break is added only when there is a reason, so an empty one leaves no
        // blank line before the hint.
        std::snprintf(text, sizeof text, "%s\n%s%s%s", SoundLibrary::errorText(m_sound.getError()), reason.c_str(),
                      reason.empty() ? "" : "\n", kSoundHint);
        MessageBox::show("Sound init error", text);
        m_sound.close();
        // After the failure the sound system is closed and switched to no output, and
        // m_soundEnabled records that the run is silent.
        m_sound.setOutput(SoundLibrary::kOutputNone);
        m_sound.setDriver(0);
        m_soundEnabled = false;
    }
    // Returned after a sound failure too, so callers must ask soundEnabled whether there is music.
    return kStart;
}
