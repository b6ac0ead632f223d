// quorvinal-artcheck: measures the demo's scenes as the viewer sees them.
//
//   quorvinal-artcheck [--scenes sheep,candy,...] [--size WxH] [--every MS] [--credits DIR]
//                      [--verbose]
//
// Per scene, from the world after update every 100 ms: the subject's smallest share of the
// picture's height after the first second, the share of the scene during which a light's glow
// reaches the subject's core, and how often a flare switches on or off. From frames rendered
// through the real renderer (flares on) every --every ms (default 1000): the largest and the
// median share of near-black pixels after the first second, and the largest share of pixels
// clipped to white. With --credits DIR, the timeline frames DIR/c<ms>.png (quorvinal-render
// --timeline 236000,237000,...,307000 --output DIR/c%t.png at the same size) are compared with
// the last scene rendered alone at the same moment: the share of the credits' text pixels at
// 3:1 contrast or more, every second. --verbose lists every frame's near-black share and when
// a glow starts and stops reaching the subject's core.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "raytracer/Scene.h"
#include "scenes/BallsFallsScene.h"
#include "scenes/CandyScene.h"
#include "scenes/MusicScene.h"
#include "scenes/PillsScene.h"
#include "scenes/SheepScene.h"
#include "scenes/TicTacScene.h"
#include "display/ImageDisplay.h"
#include "tools/artcheck/FrameStats.h"
#include "tools/artcheck/PngFile.h"
#include "tools/artcheck/SceneGeometry.h"

namespace {

struct SceneInfo {
    const char* name;
    int windowEnd;                 // ms of scene time drawn
    std::vector<int> notSubject;   // cylinders that are set, not subject (mirror, disc)
};

const SceneInfo kScenes[] = {
    {"sheep", 31000, {}},   {"candy", 31000, {}},  {"music", 31000, {0}},
    {"tictac", 31000, {}},  {"pills", 31000, {0}}, {"balance", 106000, {}},
};

// The last scene's time at the start of the credits, and the timeline's credits window.
constexpr int kBalanceStart = 205000;
constexpr int kCreditsStart = 236000;
constexpr int kCreditsEnd = 307000;
constexpr double kNearBlackLimit = 0.6;

std::unique_ptr<Scene> makeScene(const std::string& name)
{
    if (name == "sheep")
        return std::make_unique<SheepScene>();
    if (name == "candy")
        return std::make_unique<CandyScene>();
    if (name == "music")
        return std::make_unique<MusicScene>();
    if (name == "tictac")
        return std::make_unique<TicTacScene>();
    if (name == "pills")
        return std::make_unique<PillsScene>();
    if (name == "balance")
        return std::make_unique<BallsFallsScene>();
    return nullptr;
}

void grab(const ImageDisplay& display, int width, int height, std::vector<uint8_t>& rgb)
{
    rgb.resize(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Vector3 c = display.pixel(x, y);
            uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            p[0] = static_cast<uint8_t>(std::clamp(c.x, 0.0f, 1.0f) * 255.0f + 0.5f);
            p[1] = static_cast<uint8_t>(std::clamp(c.y, 0.0f, 1.0f) * 255.0f + 0.5f);
            p[2] = static_cast<uint8_t>(std::clamp(c.z, 0.0f, 1.0f) * 255.0f + 0.5f);
        }
    }
}

void prepare(Scene& scene)
{
    scene.m_finestBlockPoints = 2;
    scene.m_initialBlockSize = 4;
    scene.m_lensFlares = true;
    scene.init();
}

bool g_verbose = false;

void measureScene(const SceneInfo& info, ImageDisplay& display, int width, int height, int every)
{
    std::unique_ptr<Scene> scene = makeScene(info.name);
    prepare(*scene);

    double smallest = 1.0;
    int smallestAt = 0;
    int samples = 0;
    int glowOverCore = 0;
    int toggles = 0;
    std::vector<int> wasVisible;
    bool wasOver = false;
    for (int t = 0; t <= info.windowEnd; t += 100) {
        scene->update(t);
        SceneGeometry view(*scene);
        const SceneGeometry::Box box = view.subjectBox(*scene, info.notSubject);
        const std::vector<SceneGeometry::Glow> glows = view.visibleGlows(*scene);
        if (t >= 1000 && SceneGeometry::heightShare(box) < smallest) {
            smallest = SceneGeometry::heightShare(box);
            smallestAt = t;
        }
        ++samples;
        const bool over = SceneGeometry::glowOverCore(box, glows);
        if (over)
            ++glowOverCore;
        if (g_verbose && over != wasOver)
            std::printf("  %s %6d ms: glow over core %s\n", info.name, t, over ? "begins" : "ends");
        wasOver = over;
        const int visible = static_cast<int>(glows.size());
        if (!wasVisible.empty() && visible != wasVisible.back())
            ++toggles;
        wasVisible.push_back(visible);
    }

    std::vector<double> dark;
    int overLimit = 0;
    int firstOver = -1;
    double darkest = 0.0;
    int darkestAt = 0;
    double whitest = 0.0;
    int whitestAt = 0;
    std::vector<uint8_t> rgb;
    for (int t = 1000; t <= info.windowEnd; t += every) {
        display.clear(Vector3(0.0f, 0.0f, 0.0f));
        scene->render(display, t);
        grab(display, width, height, rgb);
        const double share = FrameStats::nearBlackFraction(rgb.data(), width * height);
        dark.push_back(share);
        const double white = FrameStats::whiteFraction(rgb.data(), width * height);
        if (white > whitest) {
            whitest = white;
            whitestAt = t;
        }
        if (g_verbose)
            std::printf("  %s %6d ms: near-black %5.1f %%\n", info.name, t, 100.0 * share);
        if (share > kNearBlackLimit) {
            ++overLimit;
            if (firstOver < 0)
                firstOver = t;
        }
        if (share > darkest) {
            darkest = share;
            darkestAt = t;
        }
    }
    std::sort(dark.begin(), dark.end());
    const double median = dark.empty() ? 0.0 : dark[dark.size() / 2];
    std::printf("%-8s near-black max %5.1f %% (at %6d ms) median %5.1f %%, %d frames over 60 %% (first at %d ms) | "
                "subject height min %5.1f %% (at %6d ms) | glow over core %5.1f %% | flare switches %d | "
                "clipped to white max %4.1f %% (at %6d ms)\n",
                info.name, 100.0 * darkest, darkestAt, 100.0 * median, overLimit, firstOver, 100.0 * smallest,
                smallestAt, 100.0 * glowOverCore / samples, toggles, 100.0 * whitest, whitestAt);
}

int measureCredits(const std::string& folder, ImageDisplay& display, int width, int height)
{
    std::unique_ptr<Scene> scene = makeScene("balance");
    prepare(*scene);
    const uint8_t white[3] = {255, 255, 255};
    double worst = 1.0;
    int worstAt = 0;
    double sum = 0.0;
    int seconds = 0;
    std::vector<uint8_t> background;
    for (int t = kCreditsStart; t <= kCreditsEnd; t += 1000) {
        std::vector<uint8_t> frame;
        int w = 0, h = 0;
        std::string error;
        const std::string path = folder + "/c" + std::to_string(t) + ".png";
        if (!PngFile::readRgb(path, w, h, frame, error)) {
            std::fprintf(stderr, "quorvinal-artcheck: %s\n", error.c_str());
            return 1;
        }
        if (w != width || h != height) {
            std::fprintf(stderr, "quorvinal-artcheck: %s is %dx%d, not %dx%d\n", path.c_str(), w, h, width, height);
            return 1;
        }
        display.clear(Vector3(0.0f, 0.0f, 0.0f));
        scene->render(display, t - kBalanceStart);
        grab(display, width, height, background);
        const FrameStats::TextContrast c =
            FrameStats::textContrast(frame.data(), background.data(), width * height, white);
        if (c.textPixels == 0)
            continue;
        const double share = c.readableShare();
        std::printf("credits %6d ms: %6d text pixels, %5.1f %% at 3:1 or more\n", t, c.textPixels, 100.0 * share);
        sum += share;
        ++seconds;
        if (share < worst) {
            worst = share;
            worstAt = t;
        }
    }
    std::printf("credits: worst %5.1f %% (at %d ms), mean %5.1f %% over %d seconds with text\n", 100.0 * worst,
                worstAt, seconds ? 100.0 * sum / seconds : 0.0, seconds);
    return 0;
}

int usage(const char* problem)
{
    std::fprintf(stderr,
                 "quorvinal-artcheck: %s\n"
                 "usage: quorvinal-artcheck [--scenes sheep,candy,music,tictac,pills,balance] [--size WxH]\n"
                 "       [--every MS] [--credits DIR] [--verbose]\n",
                 problem);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    int width = 640;
    int height = 480;
    int every = 1000;
    std::string credits;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--size" && hasValue) {
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width < 8 || height < 8 || width > 4096
                || height > 4096)
                return usage("bad --size");
        } else if (arg == "--every" && hasValue) {
            every = std::atoi(argv[++i]);
            if (every <= 0)
                return usage("bad --every");
        } else if (arg == "--verbose") {
            g_verbose = true;
        } else if (arg == "--credits" && hasValue) {
            credits = argv[++i];
        } else if (arg == "--scenes" && hasValue) {
            std::stringstream list(argv[++i]);
            std::string name;
            while (std::getline(list, name, ','))
                names.push_back(name);
        } else {
            return usage("unknown option");
        }
    }
    if (names.empty() && credits.empty()) {
        for (const SceneInfo& s : kScenes)
            names.push_back(s.name);
    }
    ImageDisplay display;
    display.configure(width, height, 0.8f, 32, false);
    display.createWindow();
    for (const std::string& name : names) {
        const SceneInfo* info = nullptr;
        for (const SceneInfo& s : kScenes) {
            if (name == s.name)
                info = &s;
        }
        if (!info)
            return usage("unknown scene");
        measureScene(*info, display, width, height, every);
        std::fflush(stdout);
    }
    if (!credits.empty())
        return measureCredits(credits, display, width, height);
    return 0;
}
