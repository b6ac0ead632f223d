// quorvinal-assetgen <folder>: writes the demo's generated textures and camera paths into
// the folder (normally resources/). Deterministic: every run writes the same bytes.
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "tools/assetgen/AssetGenerator.h"

int main(int argc, char** argv)
{
    if (argc != 2 || argv[1][0] == '\0' || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: quorvinal-assetgen <output folder>\n"
                             "writes the 8 TGA textures and 6 .pth camera paths into the folder\n");
        return 2;
    }
    const std::string folder = argv[1];
    struct stat info;
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        std::fprintf(stderr, "quorvinal-assetgen: '%s' is not a folder\n", folder.c_str());
        return 2;
    }
    std::string error;
    if (!AssetGenerator::writeAll(folder, error)) {
        std::fprintf(stderr, "quorvinal-assetgen: %s\n", error.c_str());
        return 1;
    }
    std::printf("wrote 14 assets into %s\n", folder.c_str());
    return 0;
}
