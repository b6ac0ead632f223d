/*
 * Turns the program's arguments into settings for either the demo on screen or a capture into a
 * file. parse registers each option with a callback or a bound variable that writes into m_options
 * or m_capture, lets the parser run them, and then checks the rules that span several options,
 * which can be judged only once all are read. The helpers before it return a complaint as text,
 * empty when there is none, and usageError turns that into the Error action. presetsOver is for
 * afterwards: it lays the options recorded in m_given over remembered dialog choices.
 */
#include "shell/CommandLine.h"

#include <cassert>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

#include "capture/MediaMuxer.h"
#include "capture/PngSequenceWriter.h"
#include "capture/VideoEncoder.h"

#include "raytracer/AnatomyOverlay.h"
#include "demo/SetupDialog.h"
#include "demo/TimelineSchedule.h"

namespace
{

// Index of the dialog's entry whose value the text names; -1 when it is not one of them.
template <int N>
int choiceIndex(const std::string& text, const SetupChoice (&list)[N])
{
    int64_t n = 0;
    if (!OptionParser::parseInteger(text, -1000000, 1000000, n))
        return -1;
    // The limits of a million above make this cast lossless. Text that is no whole number within
    // them has already returned -1, so callers need a single test for a negative index.
    return SetupDialog::indexOf(list, static_cast<int32_t>(n));
}

// Returning the action lets a caller report and leave in one statement. The message goes to err,
// so whatever reads the normal output does not see it.
CommandLine::Action usageError(std::FILE* err, const std::string& message)
{
    std::fprintf(err, "quorvinal: %s\nTry 'quorvinal --help' for more information.\n", message.c_str());
    return CommandLine::Action::Error;
}

// The first of the options given that only a capture takes, as a complaint; "" for none.
std::string optionOnlyForCapture(std::initializer_list<const CLI::Option*> options)
{
    // The order is that of the caller's list, not of the command line: with --crf 20 --fps 30 the
    // complaint names --fps, because fps stands first in the list that parse passes.
    for (const CLI::Option* option : options)
        if (option->count() > 0)
            return option->get_name() + " is for --capture, and there is no --capture";
    return "";
}

// The first of the options given that only the demo on screen takes, as a complaint for a
// capture (which has no window, no sound device and no dialog); "" for none.
std::string optionOnlyForScreen(const CLI::App& app)
{
    // Each option by the first of its names, and as the complaint names it.
    static const std::pair<const char*, const char*> kScreenOnly[] = {
        {"--windowed", "--windowed and --fullscreen are"},
        {"--mode-switch", "--mode-switch is"},
        {"--vsync", "--vsync is"},
        {"--aspect", "--aspect is"},
        {"--bpp", "--bpp is"},
        {"--mixing-rate", "--mixing-rate is"},
        {"--audio-device", "--audio-device is"},
        {"--present", "--present is"},
        {"--stats", "--stats is"},
        {"--list-audio-devices", "--list-audio-devices is"},
        {"--no-dialog", "--no-dialog is"},
        {"--loop", "--loop is"},
    };
    for (const auto& [name, shown] : kScreenOnly)
    {
        // The lookup gives null for a name that parse never registered, and the assert stops a
        // debug build when the table and the registrations drift apart. --windowed also finds uses
        // of --fullscreen, because both are names of one option.
        const CLI::Option* option = app.get_option_no_throw(name);
        assert(option != nullptr);
        if (option->count() > 0)
            return std::string(shown) + " for the demo on screen; a capture has no window, sound device or dialog";
    }
    return "";
}

// What makes a capture impossible before any work: a part of the timeline without a frame,
// settings its file cannot take, a target that is no file, more memory than there is.
std::string captureProblem(const DemoCapture::Options& capture, const CLI::Option* from, const CLI::Option* to)
{
    // The messages quote the times as they were typed, since the settings hold only rounded
    // milliseconds. The fallbacks repeat the defaults that the help text gives.
    const std::string fromText = from->count() > 0 ? from->as<std::string>() : "0";
    const std::string toText = to->count() > 0 ? to->as<std::string>() : "311";
    if (capture.settings.range.toMs < capture.settings.range.fromMs)
        return "--to must come after --from";
    // Different texts can round to one millisecond: --from 1.0001 and --to 1.0004 both become 1000
    // ms. The message therefore shows the rounded value next to the two texts.
    if (capture.settings.range.toMs == capture.settings.range.fromMs)
        return "--from " + fromText + " and --to " + toText + " are the same time to the millisecond (" +
               std::to_string(capture.settings.range.fromMs) + " ms): the part captured is empty";
    // A part that is not empty can still fall between two frames: at 1 frame per second, 0.2 s to
    // 0.8 s contains neither the frame at 0 s nor the one at 1 s.
    if (DemoCapture::endFrame(capture.settings.range.toMs, capture.fps) <=
        DemoCapture::firstFrame(capture.settings.range.fromMs, capture.fps))
        return "from " + fromText + " s to " + toText + " s there is no frame at " + std::to_string(capture.fps) +
               " frames per second";
    // From here on each check runs only while problem is empty, so the user gets the first
    // obstacle and not a pile of them. The order goes from the target through the settings to the
    // memory.
    std::string problem = VideoEncoder::targetProblem(capture.path, capture.overwrite);
    // The hint is added only where --overwrite would help: the target is an image pattern, images
    // of that name exist and the option was not given. Other target problems keep their plain
    // text.
    if (!problem.empty() && PngSequenceWriter::isPattern(capture.path) && !capture.overwrite &&
        !PngSequenceWriter::existingImage(capture.path).empty())
        problem += " (--overwrite replaces them once the whole sequence is made)";
    if (problem.empty())
        problem = VideoEncoder::settingsProblem(capture.path, DemoCapture::videoSettings(capture));
    if (problem.empty())
        problem = DemoCapture::memoryProblem(capture, DemoCapture::memoryAvailable());
    return problem;
}

// Options given against each other: a flag both ways (--windowed and --fullscreen), --capture
// twice.
std::string conflictingOptions(std::initializer_list<std::pair<const CLI::Option*, const char*>> flags,
                               const CLI::Option* capture)
{
    for (const auto& [flag, names] : flags)
    {
        // There is one value for each time the flag was given, and the name registered with an
        // exclamation mark yields the opposite value. Giving --windowed twice is therefore
        // accepted, while --windowed with --fullscreen differs from the first value and is
        // refused. For an absent flag the list is empty and front() is never reached.
        const std::vector<std::string> given = flag->results();
        for (const std::string& value : given)
            if (value != given.front())
                return std::string(names) + " are both given; choose one";
    }
    if (capture->count() > 1)
    {
        // With more than one use, both front and back exist. Three files a, b and c are reported
        // as 3 times, naming a and c.
        const std::vector<std::string> files = capture->results();
        return "--capture is given " + std::to_string(files.size()) + " times ('" + files.front() + "', '" +
               files.back() + "'); a run captures into one file";
    }
    return "";
}

} // namespace

// The callbacks hold references to locals of this method and to members, which works because the
// parser is a local too and runs them before the method returns. Callers should use the settings
// only after Action::Run: on any other result they may be partly filled.
CommandLine::Action CommandLine::parse(int argc, const char* const* argv, std::FILE* out, std::FILE* err)
{
    // Everything starts afresh, so a second call inherits nothing from the first. This must come
    // before the options are registered, because they bind to these members and some help text
    // reads their defaults. m_forgetChoices gets the same reset just before its own flag.
    m_options = DemoApplication::Options();
    m_given = Given();
    // -1 lies outside the 0 to 63 that --screen accepts, so a screen that was not chosen can be
    // told from screen 0.
    m_screen = -1;
    m_capture = DemoCapture::Options();
    m_checkOnly = false;
    OptionParser parser("quorvinal",
                        "Plays the Quorvinal demo. The setup dialog asks for the screen, music and ray tracer\n"
                        "settings; the options below preset its choices.\n"
                        "Keys while it plays: Space pauses and plays on; Left and Right go back and on 5 s;\n"
                        "Page Up and Page Down go to the previous and the next section; Home to the start;\n"
                        "F12 saves the frame as a PNG in the pictures folder; Tab shows the time, section,\n"
                        "frame rate and detail; F1 lists the keys; Alt+Enter switches full screen;\n"
                        "B shows how each frame is made (the blocks, then the traced points, then nothing);\n"
                        "C lets go of the camera path to fly through the world (the mouse looks, the wheel\n"
                        "changes the field of view, W A S D move, Q E go down and up, Shift goes faster),\n"
                        "and C again eases back onto the path.\n"
                        "Escape or closing the window ends the demo. Exit status: 0 when the demo ran,\n"
                        "1 when it stopped before starting (dialog cancelled, no display, a start-up error),\n"
                        "2 for a bad option.");
    // This is a reference, not a copy: what the callbacks store through it lands in m_options
    // directly.
    SetupChoices& presets = m_options.presets;

    // Set only by a size in pixels. The word desktop counts as a use of the option but leaves this
    // false, along with the width and height in the presets.
    bool sizeGiven = false;
    const CLI::Option* resolution = parser.addValue(
        "--resolution,--size", "WxH",
        [this, &presets, &sizeGiven](const std::string& v) -> std::string
        {
            if (v == "desktop")
            {
                m_options.settings.screen.desktopSize = true;
                return "";
            }
            int32_t w = 0, h = 0;
            // parseSize takes one range for both numbers, so the height needs its own limit
            // afterwards: 7680x7680 is within that range but fails on kMaxHeight. The minimum
            // sizes are checked in the same condition.
            const bool parsed = OptionParser::parseSize(v, 1, kMaxWidth, w, h);
            if (!parsed || w < kMinWidth || h < kMinHeight || w > kMaxWidth || h > kMaxHeight)
                return "invalid resolution '" + v + "' (WxH from 160x120 to 7680x4320)";
            presets.width = w;
            presets.height = h;
            sizeGiven = true;
            // A size that the dialog also offers selects its entry there. For any other size the
            // index stays as it was, and only width and height carry the choice.
            for (int r = 0; r < SetupDialog::kResolutionCount; ++r)
            {
                int32_t lw = 0, lh = 0;
                SetupDialog::resolutionFor(r, lw, lh);
                if (lw == w && lh == h)
                    presets.resolution = r;
            }
            return "";
        },
        "picture size, any from 160x120 to 7680x4320, or desktop (default 320x240; 1280x720 for --capture); "
        "--size is the same");
    parser.addInteger("--screen", m_screen, 0, 63, "screen",
                      "the screen (monitor) the dialog and the demo open on, from 0 (default: the first)");
    parser.addFlag("--mode-switch", m_options.settings.screen.modeSwitch,
                   "full screen switches the screen to the picture's size instead of covering the desktop");
    parser.addValue(
        "--vsync", "on|off",
        [this](const std::string& v) -> std::string
        {
            if (v != "on" && v != "off")
                return "invalid vsync '" + v + "' (choose on or off)";
            m_options.settings.screen.vsync = v == "on";
            return "";
        },
        "wait for the screen's refresh between frames (default on)");
    parser.addValue(
        "--aspect", "fill|4:3",
        [this](const std::string& v) -> std::string
        {
            if (v != "fill" && v != "4:3")
                return "invalid aspect '" + v + "' (choose fill or 4:3)";
            m_options.settings.screen.classicAspect = v == "4:3";
            return "";
        },
        "fill the window with a wider view (default), or the classic 4:3 picture between black bars");
    const CLI::Option* bpp = parser.addValue(
        "--bpp", "N",
        [&presets](const std::string& v) -> std::string
        {
            // The presets hold positions in the dialog's lists, not the values themselves, so the
            // text 16 has to be turned into its index in kBitDepths. --mixing-rate and --detail
            // work the same way.
            const int i = choiceIndex(v, SetupDialog::kBitDepths);
            if (i < 0)
                return "invalid colour depth '" + v + "' (choose 32 or 16)";
            presets.bitDepth = i;
            return "";
        },
        "colour depth in full screen: 32 (default) or 16");
    // One option with two names: --windowed sets the variable to true and the name after the
    // exclamation mark sets it to false. Using both is caught after parsing by conflictingOptions.
    const CLI::Option* windowed = parser.addFlag("--windowed,!--fullscreen", presets.windowed,
                                                 "--windowed plays in a window, --fullscreen in full screen (default)");
    const CLI::Option* mixingRate = parser.addValue(
        "--mixing-rate", "HZ",
        [&presets](const std::string& v) -> std::string
        {
            const int i = choiceIndex(v, SetupDialog::kMixingRates);
            if (i < 0)
                return "invalid mixing rate '" + v + "' (choose 22050 or 44100)";
            presets.mixingRate = i;
            return "";
        },
        "audio mixing rate: 22050 (default) or 44100");
    const CLI::Option* audioDevice = parser.addValue(
        "--audio-device", "N",
        [this](const std::string& v) -> std::string
        {
            int64_t n = 0;
            // The bound of 1000 only limits the number; whether such a device exists is not
            // checked here.
            if (!OptionParser::parseInteger(v, 0, 1000, n))
                return "invalid audio device '" + v + "' (a number from 0)";
            m_options.presets.audioDevice = static_cast<int>(n);
            // The number alone cannot show that a device was asked for, as 0 is a valid choice, so
            // this flag records it.
            m_options.presetDevice = true;
            return "";
        },
        "audio device by its number in the dialog's list, from 0");
    // The option serves both modes but can be bound to only one variable. It writes to the
    // capture's settings, and the value is copied to the on-screen settings after parsing.
    parser.addInteger("--threads", m_capture.settings.renderer.threads, 0, 256, "thread count",
                      "threads that trace the frames (default 0: every core)");
    const CLI::Option* captureOption = parser.addValue(
        "--capture", "FILE",
        [this](const std::string& v) -> std::string
        {
            if (v.empty())
                return "--capture needs a file name";
            m_capture.path = v;
            return "";
        },
        "render the demo into a video file (.mp4, .mkv, .webm, or a name with %d for PNG images and a WAV) "
        "with no window and no sound device, and exit");
    const CLI::Option* fps =
        parser.addInteger("--fps", m_capture.fps, 1, 240, "frame rate", "--capture: frames per second (default 60)");
    // Makes the callback for --from or --to. The returned lambda refers to the member behind
    // target, not to the parameter, so it stays valid after this factory has returned; name is a
    // pointer to a string literal and is simply copied.
    auto seconds = [](const char* name, int32_t& target)
    {
        return [name, &target](const std::string& v) -> std::string
        {
            double s = 0.0;
            if (!OptionParser::parseDecimal(v, s) || s < 0.0 || s > TimelineSchedule::kEnd / 1000.0)
                return std::string("invalid ") + name + " '" + v + "' (seconds from 0 to 311)";
            // Rounding matters because decimal fractions are not exact in binary: 1.001 * 1000.0
            // comes out just below 1001, and a plain cast would give 1000.
            target = static_cast<int32_t>(std::lround(s * 1000.0));
            return "";
        };
    };
    const CLI::Option* from =
        parser.addValue("--from", "SECONDS", seconds("--from time", m_capture.settings.range.fromMs),
                        "--capture: start of the part of the timeline captured (default 0)");
    const CLI::Option* to = parser.addValue("--to", "SECONDS", seconds("--to time", m_capture.settings.range.toMs),
                                            "--capture: end of the part captured, not included (default 311)");
    // The range is the wider of the two codecs', because the file type may not be known yet when
    // this option is read. Whether the value suits the file is left to captureProblem, which asks
    // VideoEncoder once everything is parsed.
    const CLI::Option* crf =
        parser.addInteger("--crf", m_capture.crf, 0, 63, "quality",
                          "--capture: the codec's quality, lower is better (H.264 in .mp4 and .mkv 0-51, VP9 0-63)");
    // The help text is put together at this point and quotes m_capture.preset as the default,
    // which is right only because m_capture was reset before and no callback has run yet.
    const CLI::Option* preset = parser.addValue(
        "--preset", "NAME",
        [this](const std::string& v) -> std::string
        {
            m_capture.preset = v;
            return "";
        },
        "--capture: H.264's speed preset (" + VideoSettings::presetList() + "; default " + m_capture.preset +
            "): faster makes a larger file");
    const CLI::Option* supersample =
        parser.addInteger("--supersample", m_capture.settings.renderer.supersample, 1, 4, "supersampling",
                          "--capture: N x N samples per pixel, averaged (default 1)");
    const CLI::Option* quiet = parser.addFlag("--quiet", m_capture.quiet, "--capture: no progress line");
    const CLI::Option* overwrite =
        parser.addFlag("--overwrite", m_capture.overwrite,
                       "--capture of a PNG sequence: replace the images of its name already in the folder, once the "
                       "whole sequence is made (without it such a folder is refused)");
    const CLI::Option* checkOnly =
        parser.addFlag("--check-only", m_checkOnly,
                       "--capture: check the options and the target as a capture would, write nothing, and exit "
                       "(0 when the capture could start, 2 when not)");
    parser.addValue(
        "--present", "auto|composed|surface|quads",
        [this](const std::string& v) -> std::string
        {
            if (v == "auto")
                m_options.settings.renderer.presenter = RendererSettings::Presenter::Automatic;
            else if (v == "surface")
                m_options.settings.renderer.presenter = RendererSettings::Presenter::Surface;
            else if (v == "composed")
                m_options.settings.renderer.presenter = RendererSettings::Presenter::Composed;
            else if (v == "quads")
                m_options.settings.renderer.presenter = RendererSettings::Presenter::Quads;
            else
                return "invalid presenter '" + v + "' (choose auto, composed, surface or quads)";
            return "";
        },
        "how the traced picture reaches the screen: the traced blocks composed into one image with flares, "
        "text and fades drawn by OpenGL (composed), the finished frame made on the processor and "
        "shown through the window's surface without OpenGL, paced to the screen's refresh by the clock "
        "(surface), one OpenGL quad per block (quads), or auto (default): surface where OpenGL draws on the "
        "processor (a software driver such as llvmpipe, or no OpenGL), composed otherwise");
    parser.addFlag("--stats", m_options.statistics,
                   "print frame times per timeline section (median, 95th percentile, worst, fps) and where "
                   "they go (trace, present, swap) at the end");
    parser.addFlag("--list-audio-devices", m_options.listAudioDevices,
                   "print the numbered audio devices that --audio-device takes, and exit");
    const CLI::Option* detail = parser.addValue(
        "--detail", "N",
        [this, &presets](const std::string& v) -> std::string
        {
            // Assigned for every value and not just for auto, so a number given after an earlier
            // auto switches the automatic detail off again.
            m_options.settings.renderer.autoDetail = v == "auto";
            if (m_options.settings.renderer.autoDetail)
            {
                // auto is not an entry of the list, so the index goes to the first one, and
                // autoDetail carries the actual choice.
                presets.detail = 0;
                return "";
            }
            const int i = choiceIndex(v, SetupDialog::kDetails);
            if (i < 0)
                return "invalid detail '" + v + "' (choose 1, 2, 4, 8 or auto)";
            presets.detail = i;
            return "";
        },
        "ray tracer's finest block in pixels: 1 (default), 2, 4 or 8, or auto: as fine as the screen's "
        "refresh allows (in the remastered look up to 2x2 samples per pixel)");
    const CLI::Option* lensFlares =
        parser.addFlag("--lens-flares,!--no-lens-flares", presets.lensFlares, "draw lens flares (default) or not");
    const CLI::Option* look = parser.addValue(
        "--look", "classic|remastered",
        [&presets](const std::string& v) -> std::string
        {
            // The look is read into a local first, so an unknown name leaves the presets
            // untouched. They keep it only as a yes or no for remastered.
            RendererSettings::Look look = RendererSettings::Look::Classic;
            if (!RendererSettings::lookNamed(v, look))
                return "invalid look '" + v + "' (choose classic or remastered)";
            presets.remastered = look == RendererSettings::Look::Remastered;
            return "";
        },
        "the picture as the demo always drew it (classic, default), or remastered: flares that ease in and "
        "out, soft highlights, bloom, a vignette and text over a soft shadow");
    parser.addValue(
        "--show", "blocks|samples",
        [this](const std::string& v) -> std::string
        {
            if (!AnatomyOverlay::parse(v.c_str(), m_options.show))
                return "invalid --show '" + v + "' (choose blocks, samples or off)";
            // Both modes can draw the overlay, so the value goes to both sets of options. For the
            // same reason --show is in neither of the lists of misplaced options.
            m_capture.show = m_options.show;
            return "";
        },
        "draw how each frame is made over it: blocks (every finished block's outline, coloured by its size, "
        "from the first level in blue to the finest in red) or samples (every traced point as a dot); off by "
        "default; the key B steps through them while the demo plays");
    parser.addFlag("--no-dialog", m_options.skipDialog,
                   "skip the setup dialog and start with the choices above, or the dialog's last ones");
    m_forgetChoices = false;
    parser.addFlag("--forget-choices", m_forgetChoices,
                   "forget the setup dialog's remembered choices (the next dialog opens with its first-run ones), "
                   "and exit");
    parser.addFlag("--loop", m_options.loop, "start again at 0 s after the final fade, for ever (Escape ends it)");
    // Follows the same limits and rounding as --from, but belongs to the demo on screen. It is
    // missing from kScreenOnly because its complaint has wording of its own below, pointing to
    // --from.
    const CLI::Option* start = parser.addValue(
        "--start", "SECONDS",
        [this](const std::string& v) -> std::string
        {
            double seconds = 0.0;
            const double endSeconds = TimelineSchedule::kEnd / 1000.0;
            if (!OptionParser::parseDecimal(v, seconds) || seconds < 0.0 || seconds > endSeconds)
                return "invalid start time '" + v + "' (seconds from 0 to 311)";
            m_options.startMs = static_cast<int32_t>(std::lround(seconds * 1000.0));
            return "";
        },
        "start the timeline at this time (0 to 311, default 0; a capture starts at --from)");
    // The callbacks above run inside this call. An action other than Run is handed straight back,
    // before any of the checks on combinations and with m_given still empty.
    const Action action = parser.parse(argc, argv, out, err);
    if (action != Action::Run)
        return action;
    // The values are matched to the members by position: size, bitDepth, windowed, mixingRate,
    // device, detail, lensFlares, look. As all are truth values, two swapped entries would still
    // compile and make presetsOver take the wrong choices.
    m_given = Given{resolution->count() > 0,  bpp->count() > 0,    windowed->count() > 0,   mixingRate->count() > 0,
                    audioDevice->count() > 0, detail->count() > 0, lensFlares->count() > 0, look->count() > 0};
    // Which options are out of place depends on the mode, and --capture may come after them on the
    // command line, so this has to wait until parsing is done.
    const std::string misplaced =
        capturing() ? (start->count() > 0 ? "--start is for the demo on screen; a capture starts at --from"
                                          : optionOnlyForScreen(parser.app()))
                    : optionOnlyForCapture({fps, from, to, crf, preset, supersample, quiet, overwrite, checkOnly});
    if (!misplaced.empty())
        return usageError(err, misplaced);
    const std::string conflict = conflictingOptions(
        {{windowed, "--windowed and --fullscreen"}, {lensFlares, "--lens-flares and --no-lens-flares"}}, captureOption);
    if (!conflict.empty())
        return usageError(err, conflict);
    // The test is on count() and not on the value, since m_capture.preset has a default even when
    // the user gave none. The checks on --crf and --overwrite follow the same pattern.
    if (capturing() && preset->count() > 0 && MediaMuxer::containerFor(m_capture.path) != MediaMuxer::Container::Mp4 &&
        MediaMuxer::containerFor(m_capture.path) != MediaMuxer::Container::Matroska)
        return usageError(err, "--preset is H.264's speed preset, and " + m_capture.path +
                                   " is not an H.264 video (.mp4 or .mkv); leave --preset out");
    if (capturing() && crf->count() > 0 && PngSequenceWriter::isPattern(m_capture.path))
        return usageError(err, "--crf is a video codec's quality, and PNG images are lossless; leave --crf out");
    if (capturing() && overwrite->count() > 0 && !PngSequenceWriter::isPattern(m_capture.path))
        return usageError(err, "--overwrite is for a PNG sequence; a video replaces its file only when complete");
    m_options.settings.renderer.threads = m_capture.settings.renderer.threads;
    if (capturing() && m_options.settings.screen.desktopSize)
    {
        std::fprintf(
            err,
            "quorvinal: --capture needs a size in pixels, not desktop\nTry 'quorvinal --help' for more information.\n");
        return Action::Error;
    }
    if (capturing())
    {
        // Automatic detail follows the screen's refresh, and a capture has no screen to follow, so
        // a fixed block size is required.
        if (m_options.settings.renderer.autoDetail)
        {
            std::fprintf(err, "quorvinal: --capture takes a fixed --detail (1, 2, 4 or 8)\nTry 'quorvinal --help' for "
                              "more information.\n");
            return Action::Error;
        }
        // The capture takes the picture settings of the presets, as the dialog's Start would, and
        // 1280x720 unless a size was given.
        SetupDialog::fill(presets, m_capture.settings);
        // Comes after fill so that it has the last word on the size. Assigning a whole Screen also
        // returns its other fields to their defaults.
        if (!sizeGiven)
            m_capture.settings.screen = RunSettings::Screen{.width = 1280, .height = 720};
        // Comes last because it judges the finished settings: the memory needed, for example, can
        // be worked out only when size, detail and supersampling are settled.
        const std::string problem = captureProblem(m_capture, from, to);
        if (!problem.empty())
            return usageError(err, problem);
    }
    // m_checkOnly and m_forgetChoices do not change the result; it is up to the caller to look at
    // them after Run.
    return Action::Run;
}

// An option on the command line wins over the remembered choice, and the remembered one over the
// built-in default. That needs m_given: with 16 bits remembered, --bpp 32 must win although 32 is
// the default, which comparing values could not reveal.
SetupChoices CommandLine::presetsOver(const SetupChoices& remembered) const
{
    const SetupChoices& given = m_options.presets;
    SetupChoices presets = remembered;
    // The index and the pixel size are taken together so that they cannot contradict each other.
    // With desktop they are the presets' unchanged defaults, which replace the remembered size as
    // well.
    if (m_given.size || m_options.settings.screen.desktopSize)
    {
        presets.resolution = given.resolution;
        presets.width = given.width;
        presets.height = given.height;
    }
    if (m_given.bitDepth)
        presets.bitDepth = given.bitDepth;
    if (m_given.windowed)
        presets.windowed = given.windowed;
    if (m_given.mixingRate)
        presets.mixingRate = given.mixingRate;
    if (m_given.device)
        presets.audioDevice = given.audioDevice;
    // With --detail auto this copies index 0 over the remembered detail; the automatic mode itself
    // stays in m_options.settings and is not part of the result.
    if (m_given.detail)
        presets.detail = given.detail;
    if (m_given.lensFlares)
        presets.lensFlares = given.lensFlares;
    if (m_given.look)
        presets.remastered = given.remastered;
    // No option sets this and m_given has no entry for it, so it is taken without a condition and
    // a remembered value never survives.
    presets.initialBlockSize = given.initialBlockSize;
    return presets;
}
