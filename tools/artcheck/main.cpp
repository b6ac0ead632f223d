// quorvinal-artcheck: measures the demo's scenes as the viewer sees them.
//
//   quorvinal-artcheck [--scenes sheep,candy,...] [--size WxH] [--every MS] [--credits DIR]
//                      [--shots] [--verbose]
//
// Per scene, from the world after update every 100 ms: the subject's smallest share of the
// picture's height after the first second, the share of the scene during which a light's glow
// reaches the subject's core, and how often a flare switches on or off. From frames rendered
// through the real renderer (flares on) every --every ms (default 1000): the largest and the
// median share of near-black pixels after the first second, and the largest share of pixels
// clipped to white. With --credits DIR, the timeline frames DIR/c<ms>.png (quorvinal-render
// --timeline 236000,237000,...,307000 --output DIR/c%t.png at the same size) are compared with
// the last scene rendered alone at the same moment: the share of the credits' text pixels at
// 3:1 contrast or more, every second. --verbose lists every frame's near-black share, when
// a glow starts and stops reaching the subject's core, and when the number of flares changes.
// --shots measures only the shots, from the world at 30 frames a second (ShotReport): subject
// width and place, ghost rings over the subject and in the picture, SheepWorld's sheep seen.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "demo/DemoAssembly.h"
#include "demo/TimelineSchedule.h"
#include "display/ImageDisplay.h"
#include "display/View.h"
#include "options/OptionParser.h"
#include "raytracer/Scene.h"
#include "tools/artcheck/FrameStats.h"
#include "tools/artcheck/PngFile.h"
#include "tools/artcheck/SceneGeometry.h"
#include "tools/artcheck/ShotReport.h"

namespace
{

const char* const kProgram = "quorvinal-artcheck";
constexpr double kNearBlackLimit = 0.6;
// The last scene, under the credits.
constexpr int32_t kLastScene = TimelineSchedule::kSceneCount - 1;

// Cylinders of a scene that are set, not subject (the mirror, the disc), by scene index.
std::vector<int> setPieces(int32_t scene)
{
    const std::string name = DemoAssembly::kSceneNames[scene];
    if (name == "music" || name == "pills")
        return {0};
    return {};
}

// The scene as the demo draws it at its finest detail, with lens flares.
std::unique_ptr<Scene> makeScene(int32_t index)
{
    std::unique_ptr<Scene> scene = DemoAssembly::makeScene(index);
    scene->setSettings(RendererSettings());
    scene->init();
    return scene;
}

bool g_verbose = false;

void measureScene(int32_t index, ImageDisplay& display, int width, int height, int every)
{
    const char* const name = DemoAssembly::kSceneNames[index];
    const int windowEnd = TimelineSchedule::sceneLength(index);
    const std::vector<int> notSubject = setPieces(index);
    std::unique_ptr<Scene> scene = makeScene(index);

    double smallest = 1.0;
    int smallestAt = 0;
    int samples = 0;
    int glowOverCore = 0;
    int toggles = 0;
    std::vector<int> wasVisible;
    bool wasOver = false;
    for (int t = 0; t <= windowEnd; t += 100)
    {
        scene->update(t);
        SceneGeometry view(*scene);
        const SceneGeometry::Box box = view.subjectBox(*scene, notSubject);
        const std::vector<SceneGeometry::Glow> glows = view.visibleGlows(*scene);
        if (t >= 1000 && SceneGeometry::heightShare(box) < smallest)
        {
            smallest = SceneGeometry::heightShare(box);
            smallestAt = t;
        }
        ++samples;
        const bool over = SceneGeometry::glowOverCore(box, glows);
        if (over)
            ++glowOverCore;
        if (g_verbose && over != wasOver)
            std::printf("  %s %6d ms: glow over core %s\n", name, t, over ? "begins" : "ends");
        wasOver = over;
        const int visible = static_cast<int>(glows.size());
        if (!wasVisible.empty() && visible != wasVisible.back())
        {
            ++toggles;
            if (g_verbose)
                std::printf("  %s %6d ms: flares %d -> %d\n", name, t, wasVisible.back(), visible);
        }
        wasVisible.push_back(visible);
    }

    std::vector<double> dark;
    int overLimit = 0;
    int firstOver = -1;
    double darkest = 0.0;
    int darkestAt = 0;
    double whitest = 0.0;
    int whitestAt = 0;
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int t = 1000; t <= windowEnd; t += every)
    {
        display.clear(Vector3(0.0f, 0.0f, 0.0f));
        scene->render(display, t);
        display.readRgb(rgb.data());
        const double share = FrameStats::nearBlackFraction(rgb.data(), width * height);
        dark.push_back(share);
        const double white = FrameStats::whiteFraction(rgb.data(), width * height);
        if (white > whitest)
        {
            whitest = white;
            whitestAt = t;
        }
        if (g_verbose)
            std::printf("  %s %6d ms: near-black %5.1f %%\n", name, t, 100.0 * share);
        if (share > kNearBlackLimit)
        {
            ++overLimit;
            if (firstOver < 0)
                firstOver = t;
        }
        if (share > darkest)
        {
            darkest = share;
            darkestAt = t;
        }
    }
    std::sort(dark.begin(), dark.end());
    const double median = dark.empty() ? 0.0 : dark[dark.size() / 2];
    std::printf("%-8s near-black max %5.1f %% (at %6d ms) median %5.1f %%, %d frames over 60 %% (first at %d ms) | "
                "subject height min %5.1f %% (at %6d ms) | glow over core %5.1f %% | flare switches %d | "
                "clipped to white max %4.1f %% (at %6d ms)\n",
                name, 100.0 * darkest, darkestAt, 100.0 * median, overLimit, firstOver, 100.0 * smallest, smallestAt,
                100.0 * glowOverCore / samples, toggles, 100.0 * whitest, whitestAt);
}

int measureCredits(const std::string& folder, ImageDisplay& display, int width, int height)
{
    std::unique_ptr<Scene> scene = makeScene(kLastScene);
    const int32_t sceneStart = TimelineSchedule::sceneStart(kLastScene);
    const uint8_t white[3] = {255, 255, 255};
    double worst = 1.0;
    int worstAt = 0;
    double sum = 0.0;
    int seconds = 0;
    std::vector<uint8_t> background(static_cast<size_t>(width) * height * 3);
    for (int t = TimelineSchedule::kCreditsStart; t <= TimelineSchedule::kCreditsEnd; t += 1000)
    {
        std::vector<uint8_t> frame;
        int w = 0, h = 0;
        std::string error;
        const std::string path = folder + "/c" + std::to_string(t) + ".png";
        if (!PngFile::readRgb(path, w, h, frame, error))
        {
            std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
            return 1;
        }
        if (w != width || h != height)
        {
            std::fprintf(stderr, "%s: %s is %dx%d, not %dx%d\n", kProgram, path.c_str(), w, h, width, height);
            return 1;
        }
        display.clear(Vector3(0.0f, 0.0f, 0.0f));
        scene->render(display, t - sceneStart);
        display.readRgb(background.data());
        const FrameStats::TextContrast c =
            FrameStats::textContrast(frame.data(), background.data(), width * height, white);
        if (c.textPixels == 0)
            continue;
        const double share = c.readableShare();
        std::printf("credits %6d ms: %6d text pixels, %5.1f %% at 3:1 or more\n", t, c.textPixels, 100.0 * share);
        sum += share;
        ++seconds;
        if (share < worst)
        {
            worst = share;
            worstAt = t;
        }
    }
    std::printf("credits: worst %5.1f %% (at %d ms), mean %5.1f %% over %d seconds with text\n", 100.0 * worst, worstAt,
                seconds ? 100.0 * sum / seconds : 0.0, seconds);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    int32_t width = 640;
    int32_t height = 480;
    int32_t every = 1000;
    std::string credits;
    std::vector<int32_t> scenes;
    bool shots = false;
    OptionParser parser(kProgram,
                        "Measures the demo's scenes as the viewer sees them: subject size, light glow over the\n"
                        "subject, flare switches, near-black and clipped-to-white shares of rendered frames; with\n"
                        "--credits the contrast of the credits' text over the last scene.");
    parser.addValue(
        "--scenes", "NAME[,NAME...]",
        [&](const std::string& v) -> std::string
        {
            scenes.clear();
            size_t from = 0;
            while (true)
            {
                const size_t comma = v.find(',', from);
                const std::string name = v.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
                const int32_t index = DemoAssembly::sceneIndex(name);
                if (index < 0)
                    return "unknown scene '" + name + "' (choose from sheep, candy, music, tictac, pills, balance)";
                scenes.push_back(index);
                if (comma == std::string::npos)
                    return "";
                from = comma + 1;
            }
        },
        "scenes to measure, separated by commas (default: all)");
    parser.addSize("--size", width, height, 8, 4096, "frame size (default 640x480)");
    parser.addInteger("--every", every, 1, 100000000, "interval for --every",
                      "ms between rendered frames (default 1000)");
    parser.addValue(
        "--credits", "DIR",
        [&](const std::string& v) -> std::string
        {
            if (v.empty())
                return "--credits needs a folder";
            credits = v;
            return "";
        },
        "compare the timeline frames DIR/c<ms>.png over the credits with the last scene alone");
    parser.addFlag("--shots", shots,
                   "measure only the shots (subject width and place, ghost rings), from the world, without rendering");
    parser.addFlag("--verbose", g_verbose,
                   "list every frame's near-black share, the glow's changes and the flares' switches");
    int exitCode = 0;
    if (!parser.proceed(argc, argv, exitCode))
        return exitCode;

    if (scenes.empty() && credits.empty())
    {
        for (int32_t k = 0; k < DemoAssembly::kSceneCount; ++k)
            scenes.push_back(k);
    }
    ImageDisplay display;
    display.configure(width, height, View::kClassicScale, 32, false);
    if (!display.hasSampleGrid())
    {
        std::fprintf(stderr, "%s: not enough memory for a %dx%d frame\n", kProgram, width, height);
        return 1;
    }
    display.createWindow();
    for (int32_t index : scenes)
    {
        if (shots)
        {
            std::unique_ptr<Scene> scene = makeScene(index);
            const char* const name = DemoAssembly::kSceneNames[index];
            ShotReport::print(name, ShotReport::measure(*scene, name, TimelineSchedule::sceneLength(index),
                                                        setPieces(index), g_verbose));
            continue;
        }
        measureScene(index, display, width, height, every);
        std::fflush(stdout);
    }
    if (!credits.empty())
        return measureCredits(credits, display, width, height);
    return 0;
}
