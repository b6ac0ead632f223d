/*
 * Feeds argument lists to CommandLine and checks the action it answers with, the text it prints
 * and the settings it fills in. Most tests go through parse(), which supplies the program name and
 * collects both output streams, and expectRefused() builds on it for refusals. Tests of the
 * capture settings, the remembered choices, the forget flag and the screen number call CommandLine
 * directly, because Parsed carries only the action, the options and the two texts. In either case
 * parse must run before the getters, which report what it stored. Messages are matched as
 * fragments, so the wording around them may change.
 */
#include <gtest/gtest.h>

#include "tests/support/CapturedText.h"
#include "tests/support/TempDir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "shell/CommandLine.h"

namespace
{

// Parses a command line with its output and error texts captured.
struct Parsed
{
    CommandLine::Action action;
    // Held by value, so it stays usable after the CommandLine that produced it has gone out of
    // scope in parse().
    DemoApplication::Options options;
    std::string out, err;
};

// Takes the arguments without the program name. The list is a copy, so inserting the name leaves
// the caller's vector, such as a table row, as it was.
Parsed parse(std::vector<const char*> args)
{
    // The name takes the argv[0] place: {"--loop"} is parsed with a count of 2, and an empty list
    // with a count of 1.
    args.insert(args.begin(), "quorvinal");
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    CommandLine line;
    // Braced initializers are evaluated from left to right, so line.parse() has finished before
    // line.options() is read. Action must therefore stay ahead of options in Parsed; swapping the
    // two would copy the options before anything was parsed.
    Parsed p{line.parse(static_cast<int>(args.size()), args.data(), out, err), line.options(), "", ""};
    // Both texts must be read before the streams are closed, because a tmpfile is deleted on
    // fclose.
    p.out = readAll(out);
    p.err = readAll(err);
    std::fclose(out);
    std::fclose(err);
    return p;
}

// A command line refused with a message that names the problem and points to the help.
void expectRefused(const std::vector<const char*>& args, const std::string& message)
{
    // Checks the whole shape of a refusal: the Error action, the message and the pointer to the
    // help on the error stream, and nothing on the output stream. The checks are non-fatal, so one
    // bad case in a table does not stop the rest.
    const Parsed p = parse(args);
    EXPECT_EQ(p.action, CommandLine::Action::Error) << message;
    EXPECT_NE(p.err.find(message), std::string::npos) << p.err;
    EXPECT_NE(p.err.find("Try 'quorvinal --help'"), std::string::npos);
    EXPECT_TRUE(p.out.empty());
}

TEST(CommandLine, NoOptionsAsksEverythingInTheDialog)
{
    const Parsed p = parse({});
    ASSERT_EQ(p.action, CommandLine::Action::Run);
    EXPECT_FALSE(p.options.skipDialog);
    EXPECT_FALSE(p.options.presetDevice);
    EXPECT_EQ(p.options.startMs, 0);
    EXPECT_EQ(p.options.presets.resolution, 0);
    EXPECT_TRUE(p.options.presets.lensFlares);
    EXPECT_FALSE(p.options.presets.windowed);
    // A run that goes ahead prints nothing on either stream.
    EXPECT_TRUE(p.out.empty() && p.err.empty());
}

TEST(CommandLine, OptionsPresetEveryChoice)
{
    // Mixes the two spellings, "--name value" and "--name=value". The presets hold positions in
    // the dialog's lists, not the values typed: 800x600 becomes 3, 16 bits becomes 1, 44100
    // becomes 1 and a detail of 8 becomes 3. The start time goes from seconds to milliseconds, so
    // 305.5 becomes 305500.
    const Parsed p =
        parse({"--resolution", "800x600", "--bpp=16", "--windowed", "--mixing-rate", "44100", "--audio-device", "2",
               "--detail=8", "--no-lens-flares", "--no-dialog", "--start", "305.5"});
    ASSERT_EQ(p.action, CommandLine::Action::Run) << p.err;
    EXPECT_EQ(p.options.presets.resolution, 3);
    EXPECT_EQ(p.options.presets.bitDepth, 1);
    EXPECT_TRUE(p.options.presets.windowed);
    EXPECT_EQ(p.options.presets.mixingRate, 1);
    EXPECT_EQ(p.options.presets.audioDevice, 2);
    EXPECT_TRUE(p.options.presetDevice);
    EXPECT_EQ(p.options.presets.detail, 3);
    EXPECT_FALSE(p.options.presets.lensFlares);
    EXPECT_TRUE(p.options.skipDialog);
    EXPECT_EQ(p.options.startMs, 305500);
    EXPECT_FALSE(p.options.loop);
    EXPECT_TRUE(parse({"--loop"}).options.loop);
    // --size, the tools' spelling, works too.
    const Parsed sized = parse({"--size", "640x480"});
    ASSERT_EQ(sized.action, CommandLine::Action::Run) << sized.err;
    EXPECT_EQ(sized.options.presets.resolution, 2);
    EXPECT_EQ(sized.options.presets.width, 640);
}

TEST(CommandLine, RendererOptionsTheDialogDoesNotAskGoIntoTheRendererSettings)
{
    // With nothing given, threads is 0 and the presenter is Automatic. The second parse names
    // other values for both, so its checks cannot pass on the defaults.
    const Parsed defaults = parse({});
    EXPECT_EQ(defaults.options.settings.renderer.threads, 0);
    EXPECT_EQ(defaults.options.settings.renderer.presenter, RendererSettings::Presenter::Automatic);
    EXPECT_FALSE(defaults.options.settings.renderer.autoDetail);

    const Parsed p = parse({"--threads", "3", "--present", "quads", "--detail", "auto"});
    ASSERT_EQ(p.action, CommandLine::Action::Run) << p.err;
    EXPECT_EQ(p.options.settings.renderer.threads, 3);
    EXPECT_EQ(p.options.settings.renderer.presenter, RendererSettings::Presenter::Quads);
    // "auto" sets a flag of its own in the renderer settings, while the detail preset still needs
    // a list position and gets 0.
    EXPECT_TRUE(p.options.settings.renderer.autoDetail);
    EXPECT_EQ(p.options.presets.detail, 0) << "automatic detail starts at the finest";
}

TEST(CommandLine, EveryPresenterIsChosenByName)
{
    const std::pair<const char*, RendererSettings::Presenter> cases[] = {
        {"auto", RendererSettings::Presenter::Automatic},
        {"surface", RendererSettings::Presenter::Surface},
        {"composed", RendererSettings::Presenter::Composed},
        {"quads", RendererSettings::Presenter::Quads},
    };
    for (const auto& [name, presenter] : cases)
    {
        const Parsed p = parse({"--present", name});
        // ASSERT leaves the whole test, not just this turn of the loop, so the names after a
        // refused one are not tried.
        ASSERT_EQ(p.action, CommandLine::Action::Run) << p.err;
        EXPECT_EQ(p.options.settings.renderer.presenter, presenter) << name;
    }
}

TEST(CommandLine, LaterOptionsWin)
{
    // Repeating a flag the same way is accepted, and an option with a value takes the last one
    // given: the 4 wins over the 2 and is stored as list position 2.
    const Parsed p = parse(
        {"--fullscreen", "--fullscreen", "--no-lens-flares", "--no-lens-flares", "--detail", "2", "--detail", "4"});
    ASSERT_EQ(p.action, CommandLine::Action::Run);
    EXPECT_FALSE(p.options.presets.windowed);
    EXPECT_FALSE(p.options.presets.lensFlares);
    EXPECT_EQ(p.options.presets.detail, 2);
}

// A flag given both ways, or two files to capture into, is a mistake to point out, not one
// for the last to settle.
TEST(CommandLine, OptionsAgainstEachOtherAreRefused)
{
    struct Case
    {
        std::vector<const char*> args;
        const char* message;
    };
    // The second row puts another option between the two flags and reverses their order, yet
    // expects the same message, so neither adjacency nor order may matter. A repeated --capture is
    // refused although other valued options such as --detail let the last one win. The later rows
    // pair options with a kind of output they do not apply to: --preset with WebM or PNG,
    // --overwrite with a video, screen options with a capture.
    const Case cases[] = {
        {{"--windowed", "--fullscreen"}, "--windowed and --fullscreen are both given; choose one"},
        {{"--fullscreen", "--no-dialog", "--windowed"}, "--windowed and --fullscreen are both given; choose one"},
        {{"--lens-flares", "--no-lens-flares"}, "--lens-flares and --no-lens-flares are both given; choose one"},
        {{"--capture", "a.mp4", "--capture", "b.mkv"}, "--capture is given 2 times ('a.mp4', 'b.mkv')"},
        {{"--capture", "a.webm", "--preset", "fast"}, "--preset is H.264's speed preset"},
        {{"--capture", "f_%d.png", "--preset", "fast"}, "--preset is H.264's speed preset"},
        {{"--capture", "a.mp4", "--overwrite"}, "--overwrite is for a PNG sequence"},
        {{"--capture", "f_%d.png", "--crf", "20"}, "--crf is a video codec's quality"},
        {{"--overwrite"}, "--overwrite is for --capture"},
        {{"--check-only"}, "--check-only is for --capture"},
        {{"--capture", "a.mp4", "--fullscreen"}, "--windowed and --fullscreen are for the demo on screen"},
        {{"--capture", "a.mp4", "--no-dialog"}, "--no-dialog is for the demo on screen"},
        {{"--capture", "a.mp4", "--present", "surface"}, "--present is for the demo on screen"},
        {{"--capture", "a.mp4", "--vsync", "off"}, "--vsync is for the demo on screen"},
    };
    for (const Case& c : cases)
    {
        // Looks only at the action and the message; the help pointer and the empty output that
        // expectRefused also demands are not checked for these rows.
        const Parsed p = parse(c.args);
        EXPECT_EQ(p.action, CommandLine::Action::Error) << c.message;
        EXPECT_NE(p.err.find(c.message), std::string::npos) << p.err;
    }
}

TEST(CommandLine, HelpAndVersionAnswerAndExit)
{
    // Help is an answer, not an error: the action is Exit and the text is looked for on the output
    // stream.
    const Parsed help = parse({"--help"});
    EXPECT_EQ(help.action, CommandLine::Action::Exit);
    EXPECT_NE(help.out.find("Usage: quorvinal"), std::string::npos);
    EXPECT_NE(help.out.find("--no-dialog"), std::string::npos);
    for (const char* key :
         {"Space", "Left and Right", "Page Up and Page Down", "Home", "F12", "Tab", "F1", "--loop",
          "B shows how each frame is made", "C lets go of the camera path", "W A S D", "Q E", "--show blocks|samples"})
        EXPECT_NE(help.out.find(key), std::string::npos) << key;
    const Parsed version = parse({"-V"});
    EXPECT_EQ(version.action, CommandLine::Action::Exit);
    // rfind with position 0 can match only at the very start, so this tests that the text begins
    // with the name and a space.
    EXPECT_EQ(version.out.rfind("quorvinal ", 0), 0u);
}

TEST(CommandLine, BadOptionsAndValuesAreReportedClearly)
{
    struct Case
    {
        std::vector<const char*> args;
        const char* message;
    };
    // Many rows sit just past a limit or would slip through a lenient number parser. 159x120 and
    // 7681x4320 are one pixel outside sizes accepted in AnySizeWithinTheLimits, and 312 is one
    // second past the last start time. "0x20" is 32 in hexadecimal and "+32" is 32 with a sign,
    // yet both are refused; "32bits" has trailing text, "nan" compares false with any bound, and
    // "1e999" is too large for a double. Names are case-sensitive, and an empty value is an error
    // rather than a request for the default.
    const Case cases[] = {
        {{"--bogus"}, "not expected: --bogus"},
        {{"-x"}, "not expected: -x"},
        {{"--resolution", "159x120"}, "invalid resolution '159x120'"},
        {{"--resolution", "7681x4320"}, "invalid resolution '7681x4320'"},
        {{"--resolution", "640x480junk"}, "invalid resolution '640x480junk'"},
        {{"--resolution", "0x10x10"}, "invalid resolution '0x10x10'"},
        {{"--capture", "out.mp4", "--resolution", "641x480"}, "needs an even width and height"},
        {{"--capture", "out.mp4", "--from", "10", "--to", "5"}, "--to must come after --from"},
        {{"--capture", "out.mp4", "--fps", "0"}, "invalid frame rate '0'"},
        {{"--capture", "out.mp4", "--supersample", "5"}, "invalid supersampling '5'"},
        {{"--resolution"}, "--resolution: 1 required WxH missing"},
        {{"--bpp", "24"}, "invalid colour depth '24'"},
        {{"--bpp", "32bits"}, "invalid colour depth '32bits'"},
        {{"--bpp", "+32"}, "invalid colour depth '+32'"},
        {{"--bpp", "0x20"}, "invalid colour depth '0x20'"},
        {{"--mixing-rate", "48000"}, "invalid mixing rate '48000'"},
        {{"--audio-device", "-1"}, "invalid audio device '-1'"},
        {{"--audio-device", "first"}, "invalid audio device 'first'"},
        {{"--detail", "3"}, "invalid detail '3'"},
        {{"--detail", ""}, "invalid detail ''"},
        {{"--start", "312"}, "invalid start time '312'"},
        {{"--start", "-1"}, "invalid start time '-1'"},
        {{"--start", "nan"}, "invalid start time 'nan'"},
        {{"--start", "1e999"}, "invalid start time '1e999'"},
        {{"--start", "0x10"}, "invalid start time '0x10'"},
        {{"--windowed=maybe"}, "--windowed = maybe"},
        {{"--look", "sepia"}, "invalid look 'sepia' (choose classic or remastered)"},
        {{"--show", "quads"}, "invalid --show 'quads' (choose blocks, samples or off)"},
        {{"--show", ""}, "invalid --show ''"},
        {{"--look", "Remastered"}, "invalid look 'Remastered'"},
        {{"--look", ""}, "invalid look ''"},
        {{"--look"}, "--look: 1 required"},
        {{"--present", "image"}, "invalid presenter 'image' (choose auto, composed, surface or quads)"},
        {{"--present", "Surface"}, "invalid presenter 'Surface'"},
        {{"--present", ""}, "invalid presenter ''"},
    };
    for (const Case& c : cases)
        expectRefused(c.args, c.message);
}

TEST(CommandLine, AnySizeWithinTheLimits)
{
    const Parsed p = parse({"--resolution", "1920x1080"});
    ASSERT_EQ(p.action, CommandLine::Action::Run) << p.err;
    EXPECT_EQ(p.options.presets.width, 1920);
    EXPECT_EQ(p.options.presets.height, 1080);
    // A size from the dialog's list still gets its list position, here 3, even though free sizes
    // are allowed. The two parses after it pin the smallest and largest sizes as included in the
    // range.
    const Parsed classic = parse({"--resolution", "800x600"});
    EXPECT_EQ(classic.options.presets.resolution, 3);
    EXPECT_EQ(parse({"--resolution", "160x120"}).action, CommandLine::Action::Run);
    EXPECT_EQ(parse({"--resolution", "7680x4320"}).action, CommandLine::Action::Run);
}

TEST(CommandLine, CaptureTakesThePictureSettingsAndDefaultsTo720p)
{
    CommandLine line;
    std::vector<const char*> args = {"quorvinal",     "--capture", "demo.mkv", "--detail", "2",     "--no-lens-flares",
                                     "--from",        "14",        "--to",     "51.5",     "--fps", "30",
                                     "--supersample", "2",         "--preset", "faster"};
    // One temporary file serves as both output and error stream, since this test does not look at
    // the texts.
    std::FILE* sink = std::tmpfile();
    ASSERT_EQ(line.parse(static_cast<int>(args.size()), args.data(), sink, sink), CommandLine::Action::Run);
    std::fclose(sink);
    ASSERT_TRUE(line.capturing());
    const DemoCapture::Options& c = line.capture();
    EXPECT_EQ(c.path, "demo.mkv");
    // No --resolution is given, so this is the capture's own default size.
    EXPECT_EQ(c.settings.screen.width, 1280);
    EXPECT_EQ(c.settings.screen.height, 720);
    // The capture settings hold the block size in pixels as typed, unlike presets.detail, which
    // holds a list position.
    EXPECT_EQ(c.settings.renderer.finestBlockPixels, 2);
    EXPECT_FALSE(c.settings.renderer.lensFlares);
    // Seconds become milliseconds here too: 14 gives 14000 and 51.5 gives 51500.
    EXPECT_EQ(c.settings.range.fromMs, 14000);
    EXPECT_EQ(c.settings.range.toMs, 51500);
    EXPECT_EQ(c.fps, 30);
    EXPECT_EQ(c.settings.renderer.supersample, 2);
    EXPECT_EQ(c.preset, "faster");
    EXPECT_EQ(DemoCapture::videoSettings(c).preset, "faster");
    // A width of 0 means that no size was named, so the 720p default stays with captures and does
    // not reach the dialog's presets.
    EXPECT_FALSE(parse({}).options.presets.width);
}

TEST(CommandLine, LookPresetsTheDialogAndReachesTheCapture)
{
    EXPECT_FALSE(parse({}).options.presets.remastered);
    EXPECT_TRUE(parse({"--look", "remastered"}).options.presets.remastered);
    EXPECT_EQ(parse({"--show", "samples"}).options.show, AnatomyOverlay::Mode::Samples);
    {
        const char* args[] = {"quorvinal", "--capture", "x.mp4", "--show", "blocks"};
        CommandLine line;
        std::FILE* sink = std::tmpfile();
        // The 5 counts the program name and the four arguments after it.
        ASSERT_EQ(line.parse(5, args, sink, sink), CommandLine::Action::Run);
        std::fclose(sink);
        EXPECT_EQ(line.capture().show, AnatomyOverlay::Mode::Blocks);
    }
    // The last value wins even when the two occurrences use different spellings.
    EXPECT_FALSE(parse({"--look=remastered", "--look", "classic"}).options.presets.remastered);

    struct Case
    {
        // These lists carry the program name themselves, because they go straight to
        // CommandLine::parse and not through the helper that adds it.
        std::vector<const char*> args;
        RendererSettings::Look look;
    };
    const Case cases[] = {
        {{"quorvinal", "--capture", "a.mp4"}, RendererSettings::Look::Classic},
        {{"quorvinal", "--capture", "a.mp4", "--look", "remastered"}, RendererSettings::Look::Remastered},
        {{"quorvinal", "--look", "remastered", "--capture", "a.mp4", "--look", "classic"},
         RendererSettings::Look::Classic},
    };
    for (const Case& c : cases)
    {
        CommandLine line;
        std::FILE* sink = std::tmpfile();
        ASSERT_EQ(line.parse(static_cast<int>(c.args.size()), c.args.data(), sink, sink), CommandLine::Action::Run);
        std::fclose(sink);
        // The argument count identifies the failing row: 3, 5 or 7.
        EXPECT_EQ(line.capture().settings.renderer.look, c.look) << c.args.size();
    }
}

TEST(CommandLine, CapturesThatCannotWorkAreRefusedBeforeAnyWork)
{
    TempDir dir;
    const std::string pipe = dir / "f.mkv";
    // A plain open of a FIFO for writing waits until a reader appears, so a check that opened its
    // target to try it would hang here instead of refusing it.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string loop = dir / "loop.mp4";
    // The two links point at each other: loop.mp4 leads to other.mp4 and back. A link may be made
    // before its target exists, which allows the first step. Following either one fails with the
    // system's "Too many levels of symbolic links".
    ASSERT_EQ(symlink((dir / "other.mp4").c_str(), loop.c_str()), 0);
    ASSERT_EQ(symlink(loop.c_str(), (dir / "other.mp4").c_str()), 0);
    struct Case
    {
        std::vector<const char*> args;
        const char* message;
    };
    // Two rows depend on arithmetic. 310.9999 s is 310999.9 ms, which rounds to 311000, the same
    // as 311 s, so the range is empty. At 1 frame per second frames fall on whole seconds, so none
    // lies between 0.5 s and 0.9 s. The upper-case .MP4 and .MKV rows expect the H.264 rules to
    // apply whatever the case of the extension.
    const Case cases[] = {
        {{"--capture", "x.mp4", "--crf", "52"}, "the quality (crf) 52 is above the H.264 encoder's limit of 51"},
        {{"--capture", "x.MP4", "--resolution", "641x480"}, "H.264 in yuv420p needs an even width and height"},
        {{"--capture", "x.MKV", "--resolution", "640x481"}, "H.264 in yuv420p needs an even width and height"},
        {{"--capture", "x.mp4", "--preset", "fastest"},
         "the H.264 speed preset 'fastest' is not one of ultrafast, superfast, veryfast, faster, fast, medium, slow, "
         "slower, veryslow, placebo"},
        {{"--capture", "x.mkv", "--preset", ""}, "the H.264 speed preset '' is not one of ultrafast"},
        {{"--capture", "x.avi"}, "unknown video file type .avi"},
        {{"--capture", "x"}, "the name has no extension"},
        {{"--capture", "f%d_%d.png"}, "the name holds more than one frame-number field"},
        {{"--capture", "f%010d.png"}, "the frame-number field '%010d' has a width other than %0Nd"},
        {{"--capture", "f%s.png"}, "'%s' is not a frame-number field"},
        {{"--capture", "f%05d.jpg"}, "so its name ends in .png"},
        {{"--capture", "x.mp4", "--from", "310.9999", "--to", "311"},
         "--from 310.9999 and --to 311 are the same time to the millisecond (311000 ms): the part captured is empty"},
        {{"--capture", "x.mp4", "--fps", "1", "--from", "0.5", "--to", "0.9"},
         "from 0.5 s to 0.9 s there is no frame at 1 frames per second"},
        {{"--capture", "x.mp4", "--start", "10"}, "--start is for the demo on screen; a capture starts at --from"},
        {{"--fps", "30"}, "--fps is for --capture, and there is no --capture"},
        {{"--supersample", "2"}, "--supersample is for --capture"},
        {{"--crf", "20"}, "--crf is for --capture"},
        {{"--preset", "ultrafast"}, "--preset is for --capture"},
        {{"--from", "3"}, "--from is for --capture"},
        {{"--to", "3"}, "--to is for --capture"},
        {{"--quiet"}, "--quiet is for --capture"},
        {{"--capture", pipe.c_str()}, "f.mkv: it is not a regular file (a pipe or a socket)"},
        {{"--capture", "/dev/null"}, "/dev/null: it is not a regular file (a device)"},
        {{"--capture", dir.path().c_str()}, "it is not a regular file (a folder)"},
        {{"--capture", loop.c_str()}, "loop.mp4: Too many levels of symbolic links"},
    };
    for (const Case& c : cases)
        expectRefused(c.args, c.message);
    // The quality limit depends on the file type: 63 is accepted for WebM, while the table above
    // has 52 refused for MP4.
    EXPECT_EQ(parse({"--capture", "x.webm", "--crf", "63"}).action, CommandLine::Action::Run);
    // Nothing was made beside the refused targets.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"f.mkv", "loop.mp4", "other.mp4"}));
}

TEST(CommandLine, StartTimeCoversTheWholeTimeline)
{
    // Both ends are included: 0 and 311 are accepted, while 312 is refused in the table of bad
    // values. Fractions keep their milliseconds, so 236.25 becomes 236250.
    EXPECT_EQ(parse({"--start", "0"}).options.startMs, 0);
    EXPECT_EQ(parse({"--start", "311"}).options.startMs, 311000);
    EXPECT_EQ(parse({"--start=236.25"}).options.startMs, 236250);
}

// The remembered choices fill in what the options do not name; what they name wins.
TEST(CommandLine, OptionsWinOverTheRememberedChoices)
{
    // Each remembered value checked below differs from what the second command line names, so
    // every result shows which source it came from.
    SetupChoices remembered;
    remembered.resolution = 2;
    remembered.width = 640;
    remembered.height = 480;
    remembered.bitDepth = 1;
    remembered.windowed = true;
    remembered.mixingRate = 1;
    remembered.detail = 2;
    remembered.lensFlares = false;
    remembered.remastered = true;

    std::vector<const char*> args = {"quorvinal", "--no-dialog"};
    CommandLine none;
    ASSERT_EQ(none.parse(static_cast<int>(args.size()), args.data()), CommandLine::Action::Run);
    // Only --no-dialog was given, which is not one of the remembered choices, so all of them must
    // come through unchanged.
    const SetupChoices kept = none.presetsOver(remembered);
    EXPECT_EQ(kept.width, 640);
    EXPECT_EQ(kept.resolution, 2);
    EXPECT_EQ(kept.bitDepth, 1);
    EXPECT_TRUE(kept.windowed);
    EXPECT_EQ(kept.mixingRate, 1);
    EXPECT_EQ(kept.detail, 2);
    EXPECT_FALSE(kept.lensFlares);
    EXPECT_TRUE(kept.remastered);

    // Several values named here are stored as 0 or false: 32 bits, 22050, detail 1, --fullscreen
    // and the classic look. They must still replace the remembered 1, 2 or true, so a stored zero
    // cannot be taken as a sign that the option was not given.
    args = {"quorvinal", "--resolution", "800x600", "--bpp",         "32",     "--fullscreen", "--mixing-rate",
            "22050",     "--detail",     "1",       "--lens-flares", "--look", "classic"};
    CommandLine every;
    ASSERT_EQ(every.parse(static_cast<int>(args.size()), args.data()), CommandLine::Action::Run);
    const SetupChoices named = every.presetsOver(remembered);
    EXPECT_EQ(named.resolution, 3);
    EXPECT_EQ(named.width, 800);
    EXPECT_EQ(named.bitDepth, 0);
    EXPECT_FALSE(named.windowed);
    EXPECT_EQ(named.mixingRate, 0);
    EXPECT_EQ(named.detail, 0);
    EXPECT_TRUE(named.lensFlares);
    EXPECT_FALSE(named.remastered);

    args = {"quorvinal", "--forget-choices"};
    CommandLine forget;
    ASSERT_EQ(forget.parse(static_cast<int>(args.size()), args.data()), CommandLine::Action::Run);
    EXPECT_TRUE(forget.forgetChoices());
    EXPECT_FALSE(none.forgetChoices());
}

TEST(CommandLine, AScreenIsChosenByItsNumber)
{
    std::vector<const char*> args = {"quorvinal"};
    CommandLine first;
    ASSERT_EQ(first.parse(static_cast<int>(args.size()), args.data()), CommandLine::Action::Run);
    // -1 stands for no screen named. Typing -1 is refused below, so a user cannot enter that value
    // as a screen number.
    EXPECT_EQ(first.screen(), -1);
    args = {"quorvinal", "--screen", "1"};
    CommandLine second;
    ASSERT_EQ(second.parse(static_cast<int>(args.size()), args.data()), CommandLine::Action::Run);
    EXPECT_EQ(second.screen(), 1);
    expectRefused({"--screen", "-1"}, "invalid screen '-1'");
    expectRefused({"--screen", "one"}, "invalid screen 'one'");
}

} // namespace
