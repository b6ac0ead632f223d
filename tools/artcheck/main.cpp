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
//
// Flare pops, in both looks, per scene: frames at --fps (default 30) in which some light's flare
// changes by more than half its full brightness from the frame before (the classic look shows a
// flare whole or not at all, so every switch is a pop). --look picks the look of the rendered
// frames (default classic). --credits-contrast renders the timeline over the credits every second
// in that look and, against the same text drawn alone, gives the share of text pixels at 3:1 or
// more against their surroundings (FrameStats::textContrastOverSurroundings). --titles-contrast
// does the same for the intro and every title card, every --every ms (TitleContrast).
//
// --shots measures only the shots, from the world at 30 frames a second (ShotReport): subject
// width and place, ghost rings over the subject and in the picture, SheepWorld's sheep seen.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "demo/DemoAssembly.h"
#include "demo/TimelineSchedule.h"
#include "display/ImageDisplay.h"
#include "display/View.h"
#include "options/OptionParser.h"
#include "platform/sdl/SdlAudioOutput.h"
#include "raytracer/SceneRenderer.h"
#include "raytracer/LensFlares.h"
#include "raytracer/Scene.h"
#include "tools/artcheck/FrameStats.h"
#include "tools/artcheck/PngFile.h"
#include "tools/artcheck/SceneGeometry.h"
#include "tools/artcheck/ShotReport.h"
#include "tools/artcheck/TitleContrast.h"

namespace
{

const char* const kProgram = "quorvinal-artcheck";
constexpr double kNearBlackLimit = 0.6;
// The last scene, under the credits.
constexpr int32_t kLastScene = TimelineSchedule::kSceneCount - 1;

// Cylinders of a scene that are set, not subject (the mirror, the disc), by scene index.
std::vector<int> setPieces(int32_t scene)
{
    const std::string name = DemoScenes::kNames[scene];
    if (name == "music" || name == "pills")
        return {0};
    return {};
}

RendererSettings::Look g_look = RendererSettings::Look::Classic;

// The scene as the demo draws it at its finest detail, with lens flares, in the look asked for,
// for a SceneRenderer with those settings to draw.
std::unique_ptr<Scene> makeScene(int32_t index)
{
    std::unique_ptr<Scene> scene = DemoScenes::make(index);
    scene->init(g_look);
    return scene;
}

bool g_verbose = false;

// Flare pops of one scene at fps frames a second, in both looks: frames where a light's flare
// changes by more than half its brightness from the frame before.
void measureFlarePops(int32_t index, int width, int height, int fps)
{
    const char* const name = DemoScenes::kNames[index];
    std::unique_ptr<Scene> scene = makeScene(index);
    LensFlares flares;
    const int32_t end = TimelineSchedule::sceneLength(index);
    const int32_t lights = std::min(scene->world().lightCount(), FlareFader::kMaxLights);
    std::vector<float> eased(static_cast<size_t>(lights), 0.0f), whole(static_cast<size_t>(lights), 0.0f);
    int popsClassic = 0, popsRemastered = 0, frames = 0;
    float largestStep = 0.0f;
    for (int64_t f = 0;; ++f)
    {
        const int32_t t = static_cast<int32_t>(f * 1000 / fps);
        if (t > end)
            break;
        scene->update(t);
        Matrix3 camera;
        scene->camera().getOrientation().toMatrix(camera);
        const Vector3 eye = scene->camera().getPosition();
        scene->world().setRayOrigin(eye);
        flares.followEased(scene->world(), camera, eye, width, height, View::kClassicScale, t);
        bool classicPop = false, remasteredPop = false;
        for (int32_t i = 0; i < lights; ++i)
        {
            const float shown = flares.fader().shown(i);
            const float seen = flares.fader().inSight(i) ? 1.0f : 0.0f;
            if (f > 0)
            {
                largestStep = std::max(largestStep, std::abs(shown - eased[i]));
                remasteredPop = remasteredPop || std::abs(shown - eased[i]) > 0.5f;
                classicPop = classicPop || std::abs(seen - whole[i]) > 0.5f;
            }
            eased[i] = shown;
            whole[i] = seen;
        }
        if (g_verbose && (classicPop || remasteredPop))
            std::printf("  %s %6d ms: flare pop%s%s\n", name, t, classicPop ? " classic" : "",
                        remasteredPop ? " remastered" : "");
        popsClassic += classicPop ? 1 : 0;
        popsRemastered += remasteredPop ? 1 : 0;
        ++frames;
    }
    std::printf("%-8s flare pops at %d fps over %d frames: classic %d, remastered %d (largest step %.2f)\n", name, fps,
                frames, popsClassic, popsRemastered, largestStep);
}

void measureScene(int32_t index, SceneRenderer& renderer, ImageDisplay& display, int width, int height, int every)
{
    const char* const name = DemoScenes::kNames[index];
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
        renderer.render(display, *scene, t);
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

int measureCredits(const std::string& folder, SceneRenderer& renderer, ImageDisplay& display, int width, int height)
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
        renderer.render(display, *scene, t - sceneStart);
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

// The credits every second in the look asked for, against the same text drawn alone.
int measureCreditsContrast(int width, int height)
{
    ImageDisplay frame, alone;
    for (ImageDisplay* d : {&frame, &alone})
    {
        d->configure(width, height, View::kClassicScale, 32, false);
        d->createWindow();
    }
    RendererSettings frameSettings{.look = g_look};
    RendererSettings textSettings;
    DemoAssembly demo(frame, frameSettings, SdlAudioOutput::kCredit);
    DemoAssembly text(alone, textSettings, SdlAudioOutput::kCredit, [](int32_t) { return std::unique_ptr<Scene>(); });
    if (!demo.createFonts() || !text.createFonts())
    {
        std::fprintf(stderr, "%s: %s\n", kProgram, frame.error());
        return 1;
    }
    demo.createWorld();
    text.createWorld();
    const uint8_t white[3] = {255, 255, 255};
    std::vector<uint8_t> withText(static_cast<size_t>(width) * height * 3), textAlone(withText.size());
    const char* const look = g_look == RendererSettings::Look::Remastered ? "remastered" : "classic";
    double worst = 1.0;
    int worstAt = 0, seconds = 0, below = 0;
    for (int t = TimelineSchedule::kCreditsStart; t < TimelineSchedule::kCreditsEnd; t += 1000)
    {
        demo.drawFrame(t);
        text.drawFrame(t);
        frame.readRgb(withText.data());
        alone.readRgb(textAlone.data());
        const FrameStats::TextContrast c =
            FrameStats::textContrastOverSurroundings(withText.data(), textAlone.data(), width, height, white);
        if (c.textPixels == 0)
            continue;
        const double share = c.readableShare();
        if (g_verbose)
            std::printf("  credits %s %6d ms: %6d text pixels, %5.1f %% at 3:1 against their surroundings\n", look, t,
                        c.textPixels, 100.0 * share);
        ++seconds;
        below += share < 0.98 ? 1 : 0;
        if (share < worst)
        {
            worst = share;
            worstAt = t;
        }
    }
    std::printf("credits %s: worst %5.1f %% (at %d ms) of text pixels at 3:1 against their surroundings; %d of %d "
                "seconds under 98 %%\n",
                look, 100.0 * worst, worstAt, below, seconds);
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
                const int32_t index = DemoScenes::index(name);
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
    int32_t fps = 30;
    parser.addInteger("--fps", fps, 1, 240, "frame rate", "frames a second the flare pops are counted at (default 30)");
    parser.addValue(
        "--look", "classic|remastered",
        [](const std::string& v) -> std::string
        {
            if (!RendererSettings::lookNamed(v, g_look))
                return "invalid look '" + v + "' (choose classic or remastered)";
            return "";
        },
        "the look of the rendered frames (default classic); flare pops are counted in both");
    bool creditsContrast = false;
    parser.addFlag("--credits-contrast", creditsContrast,
                   "render the credits every second and measure their text against its surroundings");
    bool titlesContrast = false;
    parser.addFlag("--titles-contrast", titlesContrast,
                   "render the intro and the title cards every --every ms and measure their text against its "
                   "surroundings");
    parser.addFlag("--shots", shots,
                   "measure only the shots (subject width and place, ghost rings), from the world, without rendering");
    parser.addFlag("--verbose", g_verbose,
                   "list every frame's near-black share, the glow's changes and the flares' switches");
    int exitCode = 0;
    if (!parser.proceed(argc, argv, exitCode))
        return exitCode;

    if (titlesContrast && TitleContrast::measure(width, height, g_look, every, g_verbose) != 0)
        return 1;
    if (scenes.empty() && credits.empty() && !creditsContrast && !titlesContrast)
    {
        for (int32_t k = 0; k < DemoAssembly::kSceneCount; ++k)
            scenes.push_back(k);
    }
    ImageDisplay display;
    display.configure(width, height, View::kClassicScale, 32, false);
    const RendererSettings settings{.look = g_look};
    SceneRenderer renderer(settings);
    if (!renderer.renderer().fitGrid(display))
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
            const char* const name = DemoScenes::kNames[index];
            ShotReport::print(name, ShotReport::measure(*scene, name, TimelineSchedule::sceneLength(index),
                                                        setPieces(index), g_verbose));
            continue;
        }
        measureFlarePops(index, width, height, fps);
        measureScene(index, renderer, display, width, height, every);
        std::fflush(stdout);
    }
    if (creditsContrast && measureCreditsContrast(width, height) != 0)
        return 1;
    if (!credits.empty())
        return measureCredits(credits, renderer, display, width, height);
    return 0;
}
