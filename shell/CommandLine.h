#pragma once

#include <cstdio>

#include "options/OptionParser.h"
#include "app/DemoApplication.h"
#include "shell/DemoCapture.h"

// The demo's command line: options that preset each setup-dialog choice, one that skips the
// dialog, and a start time; or --capture with what the video is made of. Without options the
// demo asks everything in its dialog.
class CommandLine
{
public:
    using Action = OptionParser::Action;
    static constexpr int kExitUsage = OptionParser::kExitUsage;

    // Parses argv; help, version and error texts go to out and err.
    Action parse(int argc, const char* const* argv, std::FILE* out = stdout, std::FILE* err = stderr);

    const DemoApplication::Options& options() const { return m_options; }
    // The dialog's presets over remembered choices: the choices the options named, the
    // remembered ones for the rest.
    SetupChoices presetsOver(const SetupChoices& remembered) const;
    // Whether --forget-choices was given: the remembered choices are to be removed.
    bool forgetChoices() const { return m_forgetChoices; }
    // Whether --capture was given, and the capture it asks for.
    bool capturing() const { return !m_capture.path.empty(); }
    const DemoCapture::Options& capture() const { return m_capture; }
    // Whether the capture was only to be checked (--check-only): parse() has done that.
    bool checkOnly() const { return m_checkOnly; }

    // Sizes --resolution accepts.
    static constexpr int32_t kMinWidth = 160;
    static constexpr int32_t kMinHeight = 120;
    static constexpr int32_t kMaxWidth = 7680;
    static constexpr int32_t kMaxHeight = 4320;

private:
    // Which of the dialog's choices the options named.
    struct Given
    {
        bool size = false, bitDepth = false, windowed = false, mixingRate = false, device = false, detail = false,
             lensFlares = false, look = false;
    };

    DemoApplication::Options m_options;
    Given m_given;
    bool m_forgetChoices = false;
    DemoCapture::Options m_capture;
    bool m_checkOnly = false;
};
