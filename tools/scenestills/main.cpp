// quorvinal-scenestills: renders one demo scene at several scene times through the demo's own
// assembly (the renderer settings of the demo at the chosen detail) and the embedded assets,
// and tiles the frames into one PNG contact sheet.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "capture/PngWriter.h"
#include "demo/DemoAssembly.h"
#include "demo/TimelineSchedule.h"
#include "display/ImageDisplay.h"
#include "display/View.h"
#include "options/OptionParser.h"
#include "raytracer/TracePool.h"
#include "raytracer/Scene.h"
#include "raytracer/SceneRenderer.h"

namespace
{

const char* const kProgram = "quorvinal-scenestills";
constexpr int64_t kMaxFrames = 10000;
constexpr int64_t kMaxSheetBytes = int64_t(1) << 30; // 1 GiB of RGB
// Pixels between neighbouring frames; the outer edges of the sheet have no gap.
constexpr int32_t kGap = 2;

} // namespace

// Settles the list of scene times first, then the sheet's size, and only then builds the renderer,
// so that a request that is too large is refused before any tracing. The frames are drawn one
// after another into one small buffer and copied to their places on the sheet.
int main(int argc, char** argv)
{
    std::string sceneName;
    std::string output;
    int32_t width = 320;
    int32_t height = 240;
    int32_t every = 2000;
    // A negative value means that no end was given. Zero can't serve for that, as it is a valid
    // end that asks for one frame at time 0.
    int32_t until = -1;
    int32_t columns = 4;
    int32_t detail = 1;
    bool flares = false;
    std::vector<int64_t> times;

    OptionParser parser(kProgram,
                        "Renders one demo scene at several scene times through the demo's renderer and tiles the\n"
                        "frames into one PNG contact sheet. Times are in ms of scene time; by default one frame\n"
                        "every 2000 ms over the scene's whole window.");
    // The name is checked against the scene list while parsing, so the index lookup further down
    // gets a listed name.
    parser.app()
        .add_option("scene", sceneName, "sheep, candy, music, tictac, pills or balance")
        ->required()
        ->check(CLI::IsMember(
            std::vector<std::string>(DemoScenes::kNames, DemoScenes::kNames + DemoAssembly::kSceneCount)));
    parser.app().add_option("output", output, "PNG file to write")->required()->check(OptionParser::outputName());
    parser.addSize("--size", width, height, 8, 4096, "frame size (default 320x240)");
    parser.addValue(
        "--times", "T[,T...]",
        [&](const std::string& v) -> std::string
        {
            // Cleared first, so that --times and --at replace each other's list and do not extend
            // it.
            times.clear();
            if (!OptionParser::parseIntegerList(v, 0, 100000000, times))
                return "invalid times '" + v + "' (ms from 0, separated by commas)";
            return "";
        },
        "render these scene times (ms; older spelling of --at)");
    parser.addValue(
        "--at", "SECONDS[,SECONDS...]",
        [&](const std::string& v) -> std::string
        {
            times.clear();
            if (!OptionParser::parseSecondsList(v, 100000.0, times))
                return "invalid --at '" + v + "' (scene times in seconds from 0, separated by commas)";
            return "";
        },
        "render these scene times, in seconds (e.g. 0,7.5,15)");
    // A time in seconds into a millisecond setting, at least minMs.
    const auto seconds = [](int32_t& target, const char* name, int64_t minMs)
    {
        // target refers to a variable of main, not to the helper's own parameter, so the returned
        // callback can still write to it after the helper has returned.
        return [&target, name, minMs](const std::string& v) -> std::string
        {
            int64_t ms = 0;
            if (!OptionParser::parseSeconds(v, 100000.0, ms) || ms < minMs)
                return std::string("invalid ") + name + " '" + v + "' (seconds" + (minMs > 0 ? ", more than 0)" : ")");
            // The limit of 100000 seconds is 100000000 ms, which fits in 32 bits.
            target = static_cast<int32_t>(ms);
            return "";
        };
    };
    parser.addInteger("--every", every, 1, 100000000, "interval for --every", "ms between frames (default 2000)");
    parser.addInteger("--until", until, 0, 100000000, "end for --until", "last scene time (default: the scene's end)");
    // The minimum of 1 ms matters: every is a divisor in the frame count and the step of the loop
    // that fills times, so zero would break both.
    parser.addValue("--step", "SECONDS", seconds(every, "--step", 1),
                    "seconds between frames (default 2; --every N: the same in ms, older spelling)");
    parser.addValue("--to", "SECONDS", seconds(until, "--to", 0),
                    "last scene time in seconds (default: the scene's end; --until N: the same in ms)");
    parser.addInteger("--columns", columns, 1, 1000, "column count for --columns", "frames per row (default 4)");
    parser.addValue(
        "--detail", "N",
        [&](const std::string& v) -> std::string
        {
            int64_t n = 0;
            if (!OptionParser::parseInteger(v, 1, 8, n) || !RendererSettings::isDetail(static_cast<int32_t>(n)))
                return "invalid detail '" + v + "' (choose 1, 2, 4 or 8)";
            detail = static_cast<int32_t>(n);
            return "";
        },
        "finest block in pixels: 1 (default), 2, 4 or 8");
    parser.addFlag("--lens-flares,--flares,!--no-lens-flares", flares,
                   "draw the lens flares, or not (default; --flares: older spelling)");
    RendererSettings::Look look = RendererSettings::Look::Classic;
    parser.addValue(
        "--look", "classic|remastered",
        [&look](const std::string& v) -> std::string
        {
            if (!RendererSettings::lookNamed(v, look))
                return "invalid look '" + v + "' (choose classic or remastered)";
            return "";
        },
        "the picture as the demo always drew it (classic, default) or remastered");
    int exitCode = 0;
    if (!parser.proceed(argc, argv, exitCode))
        return exitCode;

    const int32_t k = DemoScenes::index(sceneName);
    if (times.empty())
    {
        const int64_t end = until >= 0 ? until : TimelineSchedule::sceneLength(k);
        // Counts the frames before storing any, so a tiny step over a long window can't fill
        // memory first. Both ends are included: an end of 15000 with a step of 2000 gives 15000 /
        // 2000 + 1 = 8 frames, the last at 14000.
        if (end / every + 1 > kMaxFrames)
        {
            std::fprintf(stderr, "%s: %lld frames asked for; at most %lld fit on one sheet\n", kProgram,
                         static_cast<long long>(end / every + 1), static_cast<long long>(kMaxFrames));
            return OptionParser::kExitUsage;
        }
        for (int64_t t = 0; t <= end; t += every)
            times.push_back(t);
    }
    const int64_t count = static_cast<int64_t>(times.size());
    // Repeats the limit for lists given by --times or --at, which skip the block above.
    if (count > kMaxFrames)
    {
        std::fprintf(stderr, "%s: %lld frames asked for; at most %lld fit on one sheet\n", kProgram,
                     static_cast<long long>(count), static_cast<long long>(kMaxFrames));
        return OptionParser::kExitUsage;
    }
    // With fewer frames than columns the sheet is only as wide as its frames: 3 frames at 4
    // columns give 3.
    const int64_t cols = count < columns ? count : columns;
    // Rounds up, so a part row gets its own row: 10 frames in 4 columns give (10 + 3) / 4 = 3.
    const int64_t rows = (count + cols - 1) / cols;
    // One gap fewer than there are columns: 4 frames of 320 pixels give 4 * 320 + 3 * 2 = 1286.
    // The height follows the same rule, so 3 rows of 240 give 724.
    const int64_t sheetW = cols * width + (cols - 1) * kGap;
    const int64_t sheetH = rows * height + (rows - 1) * kGap;
    // The sizes are 64-bit, so the product can't overflow at the limits the options set. The
    // INT32_MAX tests cover the casts to int32_t when the PNG is written.
    if (sheetW * sheetH * 3 > kMaxSheetBytes || sheetW > INT32_MAX || sheetH > INT32_MAX)
    {
        std::fprintf(stderr, "%s: a sheet of %lldx%lld pixels is too large (at most %lld MiB)\n", kProgram,
                     static_cast<long long>(sheetW), static_cast<long long>(sheetH),
                     static_cast<long long>(kMaxSheetBytes >> 20));
        return OptionParser::kExitUsage;
    }

    ImageDisplay display;
    display.configure(width, height, View::kClassicScale, 32, false);
    std::unique_ptr<Scene> scene = DemoScenes::make(k);
    const RendererSettings settings{.finestBlockPixels = detail, .lensFlares = flares, .look = look};
    SceneRenderer renderer(settings);
    if (!renderer.renderer().fitGrid(display))
    {
        std::fprintf(stderr, "%s: not enough memory for a %dx%d frame\n", kProgram, width, height);
        return 1;
    }
    display.createWindow();
    TracePool pool(0); // one worker per core
    renderer.renderer().setTracePool(&pool);
    // The scene gets the same look as the renderer's settings, so the two agree.
    scene->init(look);

    // Every byte starts at 40, a dark grey that stays visible in the gaps and in the unused places
    // of a part last row.
    std::vector<uint8_t> sheet(static_cast<size_t>(sheetW * sheetH * 3), 40);
    std::vector<uint8_t> frame(static_cast<size_t>(width) * height * 3);
    for (int64_t f = 0; f < count; ++f)
    {
        // The display is used again for each frame, so the previous picture is cleared first.
        display.clear(Vector3(0.0f, 0.0f, 0.0f));
        renderer.render(display, *scene, static_cast<int32_t>(times[f]));
        display.readRgb(frame.data());
        // Column and row of the frame, each scaled by frame size plus gap. Frame 5 in 4 columns of
        // 320x240 is in column 1 of row 1, so its corner is at 322, 242.
        const int64_t ox = (f % cols) * (width + kGap);
        const int64_t oy = (f / cols) * (height + kGap);
        for (int32_t y = 0; y < height; ++y)
        {
            std::copy(frame.begin() + static_cast<size_t>(y) * width * 3,
                      frame.begin() + static_cast<size_t>(y + 1) * width * 3,
                      sheet.begin() + static_cast<size_t>(((oy + y) * sheetW + ox) * 3));
        }
    }
    PngWriter png;
    if (!png.write(output, sheet.data(), static_cast<int32_t>(sheetW), static_cast<int32_t>(sheetH),
                   PngWriter::Format::Rgb8))
    {
        std::fprintf(stderr, "%s: %s\n", kProgram, png.error().c_str());
        return 1;
    }
    std::printf("wrote %s: %lld frames of %dx%d\n", output.c_str(), static_cast<long long>(count), width, height);
    return 0;
}
