// quorvinal-assetgen <folder>: writes the demo's generated textures and camera paths into
// the folder (normally resources/). Deterministic: every run writes the same bytes.
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "options/OptionParser.h"
#include "tools/assetgen/AssetGenerator.h"

// Returns 0 once the assets are written, 1 when writing them fails and 2 when the folder cannot be
// used; if the parser ends the run early, its own status is passed on.
int main(int argc, char** argv)
{
    std::string folder;
    OptionParser parser("quorvinal-assetgen",
                        "Writes the demo's generated TGA textures and .pth camera paths into a folder\n"
                        "(normally resources/). Every run writes the same bytes.");
    parser.app().add_option("folder", folder, "output folder")->required();
    int exitCode = 0;
    if (!parser.proceed(argc, argv, exitCode))
        return exitCode;
    struct stat info;
    // The order matters: info is filled only when stat succeeds. A missing folder is refused here,
    // not created.
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    {
        std::fprintf(stderr, "quorvinal-assetgen: '%s' is not a folder\n", folder.c_str());
        return 2;
    }
    std::string error;
    if (!AssetGenerator::writeAll(folder, error))
    {
        std::fprintf(stderr, "quorvinal-assetgen: %s\n", error.c_str());
        return 1;
    }
    // The count comes from generate(), so that list must match what writeAll writes.
    std::printf("wrote %zu assets into %s\n", AssetGenerator::generate().size(), folder.c_str());
    return 0;
}
