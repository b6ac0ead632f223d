// quorvinal-render: headless frames of the ray tracer, written as PNG: one frame of the test
// world, or frames of the demo's timeline.
#include <cstdio>
#include <string>

#include "options/OptionParser.h"
#include "tools/render/RenderOptions.h"
#include "tools/render/TestWorldRender.h"
#include "tools/render/TimelineRender.h"

// Gathers all options into one RenderOptions and checks combinations only after parsing, since
// options may come in any order. The presence of timeline times alone decides which renderer runs.
// Bad combinations return 2 before anything is drawn.
int main(int argc, char** argv)
{
    RenderOptions o;
    OptionParser parser("quorvinal-render",
                        "Ray traces frames headlessly and writes them as PNG: one frame of the test world, or\n"
                        "with --timeline frames of the demo's timeline.\n"
                        "Exit status: 0 on success, 1 when an image cannot be made or written, 2 on a bad option.");
    // This callback and those below return an empty string when they took the value, or the error
    // text when they refused it.
    parser.addValue(
        "-o,--output", "FILE",
        [&o](const std::string& v) -> std::string
        {
            if (v.empty())
                return "--output needs a file name";
            o.output = v;
            return "";
        },
        "PNG file to write (required); with several timeline times it must contain %t");
    // Writes the same two fields as --width and --height below, with the same limits. The largest
    // frame, 4096x4096, needs 50331648 bytes of RGB.
    parser.addSize("--size", o.width, o.height, 16, 4096, "frame size (default 640x480)");
    parser.addInteger("--width", o.width, 16, 4096, "value for --width",
                      "frame width in pixels (older spelling of --size)");
    parser.addInteger("--height", o.height, 16, 4096, "value for --height",
                      "frame height in pixels (older spelling of --size)");
    parser.addValue(
        "--detail", "N",
        [&o](const std::string& v) -> std::string
        {
            int64_t n = 0;
            // The range test runs first, so n is within 1 to 8 when it is cast to int32_t.
            // isDetail then refuses values inside the range that are no detail level, such as 3.
            if (!OptionParser::parseInteger(v, 1, 8, n) || !RendererSettings::isDetail(static_cast<int32_t>(n)))
                return "invalid value '" + v + "' for --detail (choose 1, 2, 4 or 8)";
            o.detail = static_cast<int32_t>(n);
            return "";
        },
        "finest block size in pixels: 1, 2, 4 or 8 (default 1, best quality)");
    parser.addInteger("--time", o.timeMs, 0, 100000000, "value for --time",
                      "scene time of the test world's frame in milliseconds (default 0)");
    parser.addFlag("--lens-flares,--flares,!--no-lens-flares,!--no-flares", o.lensFlares,
                   "draw lens flares (default) or leave them out (--flares and --no-flares: older spellings)");
    parser.addValue(
        "--timeline", "T[,T...]",
        [&o](const std::string& v) -> std::string
        {
            std::vector<int64_t> times;
            // The list is parsed into a local vector, so a refused value leaves o.timeline as it
            // was. The upper limit also keeps each time within 32 bits.
            if (!OptionParser::parseIntegerList(v, 0, 400000, times))
                return "--timeline takes times in ms from 0 to 400000, separated by commas, not '" + v + "'";
            // assign replaces the list, so times from --timeline and --at are not added together;
            // whichever callback runs last decides.
            o.timeline.assign(times.begin(), times.end());
            return "";
        },
        "render these timeline times (ms) of the demo instead of the test world (older spelling of --at)");
    parser.addValue(
        "--at", "SECONDS[,SECONDS...]",
        [&o](const std::string& v) -> std::string
        {
            std::vector<int64_t> times;
            // The limit of 400 seconds is the same as the 400000 ms of --timeline. The results are
            // milliseconds, so 272.5 is stored as 272500.
            if (!OptionParser::parseSecondsList(v, 400.0, times))
                return "--at takes timeline times in seconds from 0 to 400, separated by commas, not '" + v + "'";
            o.timeline.assign(times.begin(), times.end());
            return "";
        },
        "render the demo at these timeline times in seconds, as the demo's --start and --from take them "
        "(e.g. 3,30,272.5) instead of the test world");
    parser.addValue(
        "--look", "classic|remastered",
        [&o](const std::string& v) -> std::string
        {
            // lookNamed stores the look in o.look itself, so there is nothing left to assign on
            // success.
            if (!RendererSettings::lookNamed(v, o.look))
                return "invalid look '" + v + "' (choose classic or remastered)";
            return "";
        },
        "the picture as the demo always drew it (classic, default) or remastered");
    parser.addValue(
        "--show", "blocks|samples",
        [&o](const std::string& v) -> std::string
        {
            if (!AnatomyOverlay::parse(v.c_str(), o.show))
                return "invalid --show '" + v + "' (choose blocks, samples or off)";
            return "";
        },
        "timeline frames with how they are made drawn over them: every finished block's outline, coloured by "
        "its size (blocks), or every traced point (samples)");
    parser.addFlag("--gl", o.openGl, "timeline frames through the OpenGL display (needs a display)");
    parser.addValue(
        "--present", "quads|composed|surface",
        [&o](const std::string& v) -> std::string
        {
            if (v != "quads" && v != "composed" && v != "surface")
                return "invalid presenter '" + v + "' (choose quads, composed or surface)";
            // quads clears both flags, composed sets only o.composed, and surface sets both. For
            // surface the first flag has no effect on the picture: it selects the presenter of the
            // OpenGL display, and surface together with --gl is refused below.
            o.composed = v != "quads";
            o.surface = v == "surface";
            return "";
        },
        "with --gl: how the traced blocks reach OpenGL (quads or composed, default composed); without it, surface "
        "draws the frame on the processor in 8-bit levels as the window surface presenter shows it");
    parser.addInteger("--threads", o.threads, 0, 256, "thread count",
                      "threads that trace the frames (default 0: one per core)");
    parser.addValue(
        "--tracer", "packets|scalar",
        [&o](const std::string& v) -> std::string
        {
            if (v != "packets" && v != "scalar")
                return "invalid tracer '" + v + "' (choose packets or scalar)";
            o.packets = v == "packets";
            return "";
        },
        "rays traced in packets on vector lanes (default), or one by one by the reference tracer on one thread");
    int exitCode = 0;
    // A false result means the run ends here, with the status the parser left in exitCode.
    if (!parser.proceed(argc, argv, exitCode))
        return exitCode;
    // The callback refuses an empty name, so an empty string here means that --output was not
    // given.
    if (o.output.empty())
    {
        std::fprintf(stderr, "quorvinal-render: --output is required\nTry 'quorvinal-render --help' for more "
                             "information.\n");
        return 2;
    }
    // Without times the run would go to renderTestWorld, which draws into an ImageDisplay and does
    // not look at o.openGl.
    if (o.openGl && o.timeline.empty())
    {
        std::fprintf(stderr, "quorvinal-render: --gl draws timeline frames; give --timeline, or leave out --gl\n");
        return 2;
    }
    // o.surface selects the storage of the processor display, which renderTimeline does not draw
    // to when o.openGl is set, so the request would have no effect.
    if (o.surface && o.openGl)
    {
        std::fprintf(stderr, "quorvinal-render: --present surface draws without OpenGL; leave out --gl\n");
        return 2;
    }
    if (o.timeline.empty())
        return renderTestWorld(o);
    return renderTimeline(o);
}
