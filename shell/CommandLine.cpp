#include "shell/CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "shell/Timeline.h"

namespace {

constexpr const char* kProgram = "quorvinal";
constexpr const char* kVersion = "1.0.0";

// Whole decimal number within [low, high]; false for anything else.
bool parseInteger(const char* text, long low, long high, long& value) {
    if (text == nullptr || *text == '\0') return false;
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

int indexOf(long value, const long* values, int count) {
    for (int i = 0; i < count; ++i)
        if (values[i] == value) return i;
    return -1;
}

}  // namespace

void CommandLine::printUsage(std::FILE* out) {
    std::fprintf(out,
                 "Usage: %s [OPTION]...\n"
                 "Plays the Quorvinal demo. The setup dialog asks for the screen, music and ray tracer\n"
                 "settings; the options below preset its choices.\n"
                 "\n"
                 "  --resolution WxH      320x240 (default), 512x384, 640x480, 800x600 or 1024x768\n"
                 "  --bpp N               colour depth in full screen: 32 (default) or 16\n"
                 "  --windowed            play in a window instead of full screen\n"
                 "  --fullscreen          play in full screen (default)\n"
                 "  --mixing-rate HZ      audio mixing rate: 22050 (default) or 44100\n"
                 "  --audio-device N      audio device by its number in the dialog's list, from 0\n"
                 "  --detail N            ray tracer's finest block in pixels: 1 (default), 2, 4 or 8\n"
                 "  --lens-flares         draw lens flares (default)\n"
                 "  --no-lens-flares      do not draw lens flares\n"
                 "  --no-dialog           skip the setup dialog and start with the choices above\n"
                 "  --start SECONDS       start the timeline at this time (0 to 311, default 0)\n"
                 "  -h, --help            show this help and exit\n"
                 "  -V, --version         show the version and exit\n"
                 "\n"
                 "Escape or closing the window ends the demo. Exit status: 0 when the demo ran,\n"
                 "1 when it stopped before starting (dialog cancelled, no display, a start-up error),\n"
                 "2 for a bad option.\n",
                 kProgram);
}

CommandLine::Action CommandLine::fail(std::FILE* err, const std::string& message) {
    std::fprintf(err, "%s: %s\nTry '%s --help' for more information.\n", kProgram, message.c_str(), kProgram);
    return Action::Error;
}

CommandLine::Action CommandLine::parse(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
    m_options = DemoApplication::Options();
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i] ? argv[i] : "";
        std::string name = arg;
        const char* value = nullptr;
        std::string inlineValue;
        const size_t equals = arg.find('=');
        if (arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            name = arg.substr(0, equals);
            inlineValue = arg.substr(equals + 1);
            value = inlineValue.c_str();
        }
        auto takeValue = [&]() -> const char* {
            if (value) return value;
            if (i + 1 < argc) return argv[++i];
            return nullptr;
        };
        auto noValue = [&]() {
            if (value) {
                fail(err, "option '" + name + "' takes no value");
                return false;
            }
            return true;
        };

        if (name == "-h" || name == "--help") {
            if (!noValue()) return Action::Error;
            printUsage(out);
            return Action::Exit;
        } else if (name == "-V" || name == "--version") {
            if (!noValue()) return Action::Error;
            std::fprintf(out, "%s %s\n", kProgram, kVersion);
            return Action::Exit;
        } else if (name == "--windowed" || name == "--fullscreen") {
            if (!noValue()) return Action::Error;
            m_options.presets.windowed = (name == "--windowed");
        } else if (name == "--lens-flares" || name == "--no-lens-flares") {
            if (!noValue()) return Action::Error;
            m_options.presets.lensFlares = (name == "--lens-flares");
        } else if (name == "--no-dialog") {
            if (!noValue()) return Action::Error;
            m_options.skipDialog = true;
        } else if (name == "--resolution") {
            const char* v = takeValue();
            if (!v) return fail(err, "option '--resolution' needs a value");
            int found = -1;
            for (int r = 0; r < SetupDialog::kResolutionCount; ++r) {
                int32_t w = 0, h = 0;
                SetupDialog::resolutionFor(r, w, h);
                const std::string text = std::to_string(w) + "x" + std::to_string(h);
                if (text == v) found = r;
            }
            if (found < 0)
                return fail(err, std::string("invalid resolution '") + v +
                                     "' (choose 320x240, 512x384, 640x480, 800x600 or 1024x768)");
            m_options.presets.resolution = found;
        } else if (name == "--bpp") {
            const char* v = takeValue();
            static const long kDepths[] = {32, 16};
            long n = 0;
            if (!v) return fail(err, "option '--bpp' needs a value");
            if (!parseInteger(v, 0, 64, n) || indexOf(n, kDepths, 2) < 0)
                return fail(err, std::string("invalid colour depth '") + v + "' (choose 32 or 16)");
            m_options.presets.bitDepth = indexOf(n, kDepths, 2);
        } else if (name == "--mixing-rate") {
            const char* v = takeValue();
            static const long kRates[] = {22050, 44100};
            long n = 0;
            if (!v) return fail(err, "option '--mixing-rate' needs a value");
            if (!parseInteger(v, 0, 1000000, n) || indexOf(n, kRates, 2) < 0)
                return fail(err, std::string("invalid mixing rate '") + v + "' (choose 22050 or 44100)");
            m_options.presets.mixingRate = indexOf(n, kRates, 2);
        } else if (name == "--audio-device") {
            const char* v = takeValue();
            long n = 0;
            if (!v) return fail(err, "option '--audio-device' needs a value");
            if (!parseInteger(v, 0, 1000, n))
                return fail(err, std::string("invalid audio device '") + v + "' (a number from 0)");
            m_options.presets.audioDevice = static_cast<int>(n);
            m_options.presetDevice = true;
        } else if (name == "--detail") {
            const char* v = takeValue();
            static const long kDetails[] = {1, 2, 4, 8};
            long n = 0;
            if (!v) return fail(err, "option '--detail' needs a value");
            if (!parseInteger(v, 0, 64, n) || indexOf(n, kDetails, 4) < 0)
                return fail(err, std::string("invalid detail '") + v + "' (choose 1, 2, 4 or 8)");
            m_options.presets.detail = indexOf(n, kDetails, 4);
        } else if (name == "--start") {
            const char* v = takeValue();
            if (!v) return fail(err, "option '--start' needs a value");
            errno = 0;
            char* end = nullptr;
            const double seconds = std::strtod(v, &end);
            const double endSeconds = Timeline::kEnd / 1000.0;
            if (*v == '\0' || errno != 0 || *end != '\0' || !std::isfinite(seconds) || seconds < 0.0 ||
                seconds > endSeconds)
                return fail(err, std::string("invalid start time '") + v + "' (seconds from 0 to 311)");
            m_options.startMs = static_cast<int32_t>(std::lround(seconds * 1000.0));
        } else {
            return fail(err, "unknown option '" + arg + "'");
        }
    }
    return Action::Run;
}
