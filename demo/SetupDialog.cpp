#include "demo/SetupDialog.h"

#include "demo/DemoAssembly.h"
#include "display/View.h"

#include <algorithm>
#include <cstdio>

#include "display/Display.h"
#include "display/MessageBox.h"
#include "music/SoundLibrary.h"

const char* const SetupDialog::kResolutionEntries[kResolutionCount] = {"320 x 240", "512 x 384", "640 x 480",
                                                                       "800 x 600", "1024 x 768"};
const char* const SetupDialog::kBitDepthEntries[kBitDepthCount] = {"32 BPP (Best quality)", "16 BPP"};
const char* const SetupDialog::kMixingRateEntries[kMixingRateCount] = {"22 Khz", "44 Khz (Best quality)"};
const char* const SetupDialog::kDetailEntries[kDetailCount] = {"1 x 1 (Best quality)", "2 x 2", "4 x 4", "8 x 8"};
const char* const SetupDialog::kInitialBlockSizeEntries[kInitialBlockSizeCount] = {"4 x 4", "8 x 8", "16 x 16",
                                                                                   "32 x 32"};

SetupDialog::SetupDialog(SoundLibrary& sound, Display& display, DemoSettings& settings)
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
        std::snprintf(name, sizeof name, "%s", driverName ? driverName : "");
        m_deviceNames.emplace_back(name);
    }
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

int SetupDialog::start()
{
    int32_t width = 0;
    int32_t height = 0;
    resolutionFor(m_choices.resolution, width, height);
    if (m_choices.width > 0 && m_choices.height > 0)
    {
        width = m_choices.width;
        height = m_choices.height;
    }
    const int32_t bitsPerPixel = m_choices.bitDepth == 0 ? 32 : 16;
    const bool fullscreen = !m_choices.windowed;
    m_display.configure(width, height, View::kClassicScale, bitsPerPixel, fullscreen);

    m_settings.soundEnabled = true;
    m_sound.setDriver(m_choices.audioDevice);
    const int mixRate = m_choices.mixingRate == 0 ? 22050 : 44100;
    if (!m_sound.init(mixRate, kChannels, kInitFlags))
    {
        char text[512];
        std::snprintf(text, sizeof text, "%s", SoundLibrary::errorText(m_sound.getError()));
        MessageBox::show("Sound init error", text);
        m_sound.close();
        m_sound.setOutput(SoundLibrary::kOutputNone);
        m_sound.setDriver(0);
        m_settings.soundEnabled = false;
    }

    const int detail = (m_choices.detail >= 0 && m_choices.detail < kDetailCount) ? m_choices.detail : 0;
    m_settings.finestBlockPoints = DemoAssembly::finestBlockPointsFor(1 << detail);
    const int initial = (m_choices.initialBlockSize >= 0 && m_choices.initialBlockSize < kInitialBlockSizeCount)
                            ? m_choices.initialBlockSize
                            : 0;
    m_settings.initialBlockSize = 4 << initial;
    m_settings.lensFlares = m_choices.lensFlares;
    return kStart;
}
