#include "shell/CommandLine.h"

#include <cmath>
#include <string>

#include "demo/SetupDialog.h"
#include "demo/TimelineSchedule.h"

namespace {

// Index of value in a list of choices; -1 when it is not one of them.
int choiceIndex(const std::string& text, const std::vector<int64_t>& choices) {
    int64_t n = 0;
    if (!OptionParser::parseInteger(text, -1000000, 1000000, n)) return -1;
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i] == n) return static_cast<int>(i);
    return -1;
}

}  // namespace

CommandLine::Action CommandLine::parse(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
    m_options = DemoApplication::Options();
    OptionParser parser("quorvinal",
                        "Plays the Quorvinal demo. The setup dialog asks for the screen, music and ray tracer\n"
                        "settings; the options below preset its choices.\n"
                        "Escape or closing the window ends the demo. Exit status: 0 when the demo ran,\n"
                        "1 when it stopped before starting (dialog cancelled, no display, a start-up error),\n"
                        "2 for a bad option.");
    SetupChoices& presets = m_options.presets;

    parser.addValue(
        "--resolution", "WxH",
        [&presets](const std::string& v) -> std::string {
            for (int r = 0; r < SetupDialog::kResolutionCount; ++r) {
                int32_t w = 0, h = 0;
                SetupDialog::resolutionFor(r, w, h);
                if (v == std::to_string(w) + "x" + std::to_string(h)) {
                    presets.resolution = r;
                    return "";
                }
            }
            return "invalid resolution '" + v + "' (choose 320x240, 512x384, 640x480, 800x600 or 1024x768)";
        },
        "screen or window size: 320x240 (default), 512x384, 640x480, 800x600 or 1024x768");
    parser.addValue(
        "--bpp", "N",
        [&presets](const std::string& v) -> std::string {
            const int i = choiceIndex(v, {32, 16});
            if (i < 0) return "invalid colour depth '" + v + "' (choose 32 or 16)";
            presets.bitDepth = i;
            return "";
        },
        "colour depth in full screen: 32 (default) or 16");
    parser.addFlag("--windowed,!--fullscreen", presets.windowed,
                   "--windowed plays in a window, --fullscreen in full screen (default)");
    parser.addValue(
        "--mixing-rate", "HZ",
        [&presets](const std::string& v) -> std::string {
            const int i = choiceIndex(v, {22050, 44100});
            if (i < 0) return "invalid mixing rate '" + v + "' (choose 22050 or 44100)";
            presets.mixingRate = i;
            return "";
        },
        "audio mixing rate: 22050 (default) or 44100");
    parser.addValue(
        "--audio-device", "N",
        [this](const std::string& v) -> std::string {
            int64_t n = 0;
            if (!OptionParser::parseInteger(v, 0, 1000, n)) return "invalid audio device '" + v + "' (a number from 0)";
            m_options.presets.audioDevice = static_cast<int>(n);
            m_options.presetDevice = true;
            return "";
        },
        "audio device by its number in the dialog's list, from 0");
    parser.addValue(
        "--present", "composed|quads",
        [this](const std::string& v) -> std::string {
            if (v != "composed" && v != "quads") return "invalid presenter '" + v + "' (choose composed or quads)";
            m_options.composedFrames = v == "composed";
            return "";
        },
        "how the traced blocks reach the screen: composed into one image (default) or one OpenGL quad each");
    parser.addFlag("--stats", m_options.statistics,
                   "print frame times per timeline section (median, 95th percentile, worst, fps) at the end");
    parser.addFlag("--list-audio-devices", m_options.listAudioDevices,
                   "print the numbered audio devices that --audio-device takes, and exit");
    parser.addValue(
        "--detail", "N",
        [&presets](const std::string& v) -> std::string {
            const int i = choiceIndex(v, {1, 2, 4, 8});
            if (i < 0) return "invalid detail '" + v + "' (choose 1, 2, 4 or 8)";
            presets.detail = i;
            return "";
        },
        "ray tracer's finest block in pixels: 1 (default), 2, 4 or 8");
    parser.addFlag("--lens-flares,!--no-lens-flares", presets.lensFlares, "draw lens flares (default) or not");
    parser.addFlag("--no-dialog", m_options.skipDialog, "skip the setup dialog and start with the choices above");
    parser.addValue(
        "--start", "SECONDS",
        [this](const std::string& v) -> std::string {
            double seconds = 0.0;
            const double endSeconds = TimelineSchedule::kEnd / 1000.0;
            if (!OptionParser::parseDecimal(v, seconds) || seconds < 0.0 || seconds > endSeconds)
                return "invalid start time '" + v + "' (seconds from 0 to 311)";
            m_options.startMs = static_cast<int32_t>(std::lround(seconds * 1000.0));
            return "";
        },
        "start the timeline at this time (0 to 311, default 0)");
    return parser.parse(argc, argv, out, err);
}
