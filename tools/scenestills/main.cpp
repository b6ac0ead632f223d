// quorvinal-scenestills: renders one demo scene at several scene times through the real
// renderer and the embedded assets, and tiles the frames into one PNG contact sheet.
//
//   quorvinal-scenestills <scene> <output.png> [--size WxH] [--times T1,T2,...] [--every MS]
//                         [--until MS] [--columns N] [--detail 1|2|4|8] [--flares]
//
// Scenes: sheep, candy, music, tictac, pills, balance. Times in ms; by default every 2000 ms
// over the scene's window.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "raytracer/Scene.h"
#include "scenes/BallsFallsScene.h"
#include "scenes/CandyScene.h"
#include "scenes/MusicScene.h"
#include "scenes/PillsScene.h"
#include "scenes/SheepScene.h"
#include "scenes/TicTacScene.h"
#include "shell/ImageDisplay.h"

namespace {

std::unique_ptr<Scene> makeScene(const std::string& name, int& windowEnd)
{
    windowEnd = 31000;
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
    if (name == "balance") {
        windowEnd = 106000;
        return std::make_unique<BallsFallsScene>();
    }
    return nullptr;
}

bool parseInt(const char* text, int& out)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < 0 || v > 100000000)
        return false;
    out = static_cast<int>(v);
    return true;
}

int usage(const char* problem)
{
    std::fprintf(stderr,
                 "quorvinal-scenestills: %s\n"
                 "usage: quorvinal-scenestills <sheep|candy|music|tictac|pills|balance> <out.png>\n"
                 "       [--size WxH] [--times T1,T2,...] [--every MS] [--until MS] [--columns N]\n"
                 "       [--detail 1|2|4|8] [--flares]\n",
                 problem);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return usage("a scene and an output file are needed");
    int windowEnd = 0;
    std::unique_ptr<Scene> scene = makeScene(argv[1], windowEnd);
    if (!scene)
        return usage("unknown scene");
    const char* output = argv[2];
    int width = 320;
    int height = 240;
    int every = 2000;
    int until = -1;
    int columns = 4;
    int detail = 1;
    bool flares = false;
    std::vector<int> times;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--flares") {
            flares = true;
        } else if (arg == "--size" && hasValue) {
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width < 8 || height < 8
                || width > 4096 || height > 4096)
                return usage("bad --size");
        } else if (arg == "--times" && hasValue) {
            std::string list = argv[++i];
            size_t start = 0;
            while (start <= list.size()) {
                const size_t comma = list.find(',', start);
                const std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                int t = 0;
                if (!parseInt(item.c_str(), t))
                    return usage("bad --times");
                times.push_back(t);
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
        } else if (arg == "--every" && hasValue) {
            if (!parseInt(argv[++i], every) || every == 0)
                return usage("bad --every");
        } else if (arg == "--until" && hasValue) {
            if (!parseInt(argv[++i], until))
                return usage("bad --until");
        } else if (arg == "--columns" && hasValue) {
            if (!parseInt(argv[++i], columns) || columns == 0)
                return usage("bad --columns");
        } else if (arg == "--detail" && hasValue) {
            if (!parseInt(argv[++i], detail) || (detail != 1 && detail != 2 && detail != 4 && detail != 8))
                return usage("bad --detail");
        } else {
            return usage("unknown option");
        }
    }
    if (times.empty()) {
        const int end = until >= 0 ? until : windowEnd;
        for (int t = 0; t <= end; t += every)
            times.push_back(t);
    }

    ImageDisplay display;
    display.configure(width, height, 0.8f, 32, false);
    display.createWindow();
    scene->m_finestBlockPoints = detail + 1;
    scene->m_initialBlockSize = 8;
    scene->m_lensFlares = flares;
    scene->init();

    const int count = static_cast<int>(times.size());
    const int cols = count < columns ? count : columns;
    const int rows = (count + cols - 1) / cols;
    const int gap = 2;
    const int sheetW = cols * width + (cols - 1) * gap;
    const int sheetH = rows * height + (rows - 1) * gap;
    std::vector<uint8_t> sheet(static_cast<size_t>(sheetW) * sheetH * 3, 40);
    for (int f = 0; f < count; ++f) {
        display.clear(Vector3(0.0f, 0.0f, 0.0f));
        scene->render(display, times[f]);
        const int ox = (f % cols) * (width + gap);
        const int oy = (f / cols) * (height + gap);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const Vector3 c = display.pixel(x, y);
                uint8_t* p = &sheet[(static_cast<size_t>(oy + y) * sheetW + ox + x) * 3];
                p[0] = static_cast<uint8_t>(c.x * 255.0f + 0.5f);
                p[1] = static_cast<uint8_t>(c.y * 255.0f + 0.5f);
                p[2] = static_cast<uint8_t>(c.z * 255.0f + 0.5f);
            }
        }
    }
    std::string error;
    if (!ImageDisplay::writeRgbPng(output, sheetW, sheetH, sheet.data(), error)) {
        std::fprintf(stderr, "quorvinal-scenestills: %s\n", error.c_str());
        return 1;
    }
    std::printf("wrote %s: %d frames of %dx%d\n", output, count, width, height);
    return 0;
}
