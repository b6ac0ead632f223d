#include "tools/render/TimelineRender.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "scenes/BallsFallsScene.h"
#include "scenes/CandyScene.h"
#include "scenes/MusicScene.h"
#include "scenes/PillsScene.h"
#include "scenes/SheepScene.h"
#include "scenes/TicTacScene.h"
#include "shell/CreditsScroller.h"
#include "shell/DemoFonts.h"
#include "shell/GLDisplay.h"
#include "shell/ImageDisplay.h"
#include "shell/Timeline.h"
#include "tools/render/RenderOptions.h"

namespace {

const char* const kProgram = "quorvinal-render";

struct TimelineOptions {
    std::vector<int32_t> times;
    int32_t width = 640;
    int32_t height = 480;
    int32_t detail = 1;
    bool lensFlares = true;
    bool openGl = false;
    std::string output;
};

bool parseTimes(const char* text, std::vector<int32_t>& times)
{
    std::string list = text;
    size_t start = 0;
    while (start <= list.size()) {
        const size_t comma = list.find(',', start);
        const std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        int32_t t = 0;
        if (!parseIntInRange(item.c_str(), 0, 400000, t))
            return false;
        times.push_back(t);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return !times.empty();
}

bool parse(int argc, const char* const* argv, TimelineOptions& o, std::string& error)
{
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char*& out) {
            if (i + 1 >= argc) {
                error = "option " + arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        const char* v = nullptr;
        if (arg == "--timeline") {
            if (!value(v))
                return false;
            if (!parseTimes(v, o.times)) {
                error = "--timeline takes times in ms from 0 to 400000, separated by commas, not '" + std::string(v) + "'";
                return false;
            }
        } else if (arg == "--width" || arg == "--height") {
            if (!value(v))
                return false;
            int32_t& target = arg == "--width" ? o.width : o.height;
            if (!parseIntInRange(v, 16, 4096, target)) {
                error = arg + " must be a number of pixels from 16 to 4096, not '" + v + "'";
                return false;
            }
        } else if (arg == "--detail") {
            if (!value(v))
                return false;
            if (!parseIntInRange(v, 1, 8, o.detail) || (o.detail & (o.detail - 1)) != 0) {
                error = "--detail must be 1, 2, 4 or 8, not '" + std::string(v) + "'";
                return false;
            }
        } else if (arg == "--no-flares") {
            o.lensFlares = false;
        } else if (arg == "--gl") {
            o.openGl = true;
        } else if (arg == "--output") {
            if (!value(v))
                return false;
            o.output = v;
        } else {
            error = "unknown option '" + arg + "'";
            return false;
        }
    }
    if (o.times.empty()) {
        error = "--timeline needs a time";
        return false;
    }
    if (o.output.empty()) {
        error = "--output is required";
        return false;
    }
    if (o.times.size() > 1 && o.output.find("%t") == std::string::npos) {
        error = "with several times the --output name must contain %t (replaced by the time)";
        return false;
    }
    return true;
}

std::string outputName(const std::string& pattern, int32_t t)
{
    std::string name = pattern;
    const size_t at = name.find("%t");
    if (at != std::string::npos)
        name.replace(at, 2, std::to_string(t));
    return name;
}

} // namespace

bool isTimelineRequest(int argc, const char* const* argv)
{
    for (int i = 0; i < argc; ++i)
        if (std::strcmp(argv[i], "--timeline") == 0)
            return true;
    return false;
}

int renderTimeline(int argc, const char* const* argv)
{
    TimelineOptions o;
    std::string error;
    if (!parse(argc, argv, o, error)) {
        std::fprintf(stderr, "%s: %s\nUsage: %s --timeline T[,T...] --output FILE.png [--width W] [--height H]\n"
                             "       [--detail 1|2|4|8] [--no-flares] [--gl]\n",
                     kProgram, error.c_str(), kProgram);
        return 2;
    }

    ImageDisplay cpu;
    GLDisplay gl;
    Display& display = o.openGl ? static_cast<Display&>(gl) : static_cast<Display&>(cpu);
    display.configure(o.width, o.height, 0.8f, 32, false);
    if (display.m_sampleStamps == nullptr) {
        std::fprintf(stderr, "%s: not enough memory for a %dx%d frame\n", kProgram, o.width, o.height);
        return 1;
    }
    if (!display.createWindow()) {
        std::fprintf(stderr, "%s: cannot open the OpenGL window\n", kProgram);
        return 1;
    }
    DemoFonts fonts;
    if (!fonts.create(display)) {
        std::fprintf(stderr, "%s: %s\n", kProgram, o.openGl ? "a font cannot be made" : cpu.error());
        display.shutdown();
        return 1;
    }

    // The scenes in play order with the settings the start-up copies into them.
    std::unique_ptr<Scene> owned[Timeline::kSceneCount] = {
        std::make_unique<SheepScene>(), std::make_unique<CandyScene>(), std::make_unique<MusicScene>(),
        std::make_unique<TicTacScene>(), std::make_unique<PillsScene>(), std::make_unique<BallsFallsScene>(),
    };
    Scene* scenes[Timeline::kSceneCount];
    for (int k = 0; k < Timeline::kSceneCount; ++k) {
        scenes[k] = owned[k].get();
        scenes[k]->m_finestBlockPoints = o.detail + 1;
        scenes[k]->m_initialBlockSize = 4;
        scenes[k]->m_lensFlares = o.lensFlares;
        scenes[k]->init();
    }
    CreditsScroller credits;
    credits.buildLines();
    credits.m_font = fonts.creditsFont();
    credits.m_lineSpacing = fonts.size[DemoFonts::Credits];
    credits.m_colour = Vector3(1.0f, 1.0f, 1.0f);
    credits.m_speed = 0.7f;

    Timeline timeline(display, fonts, scenes, credits);
    std::vector<uint8_t> rgb;
    int status = 0;
    for (int32_t t : o.times) {
        display.clear(Vector3(0.0f, 0.0f, 0.0f));
        timeline.drawItems(t);
        const std::string name = outputName(o.output, t);
        bool written = false;
        if (o.openGl) {
            rgb.resize(static_cast<size_t>(o.width) * o.height * 3);
            written = gl.readPixels(rgb.data())
                && ImageDisplay::writeRgbPng(name.c_str(), o.width, o.height, rgb.data(), error);
        } else {
            written = cpu.writePng(name.c_str());
            if (!written)
                error = cpu.error();
        }
        display.swapBuffers();
        if (!written) {
            std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
            status = 1;
            break;
        }
        std::printf("Wrote %s (timeline %d ms, %dx%d, %s)\n", name.c_str(), t, o.width, o.height,
                    o.openGl ? "OpenGL" : "CPU");
    }
    display.shutdown();
    return status;
}
