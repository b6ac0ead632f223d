// quorvinal-compose: writes the demo's soundtrack module.
#include <cstdio>
#include <string>
#include <vector>

#include "capture/OutputFile.h"
#include "options/OptionParser.h"
#include "tools/xmcompose/SongComposer.h"

// Parses the optional output path, composes the song in memory and serializes it before any output
// is written, so a model that breaks a format limit never reaches the write step. Both failures
// print their reason to stderr and exit with 1.
int main(int argc, char** argv)
{
    // Set before the option is bound to it, so a run without an argument keeps this default.
    std::string path = std::string(QUORVINAL_SOURCE_DIR) + "/resources/dezazerudiv.xm";
    OptionParser parser("quorvinal-compose", "Composes the demo's soundtrack and writes it as an XM module.");
    parser.app()
        .add_option("output", path, "XM file to write (default: resources/dezazerudiv.xm in the source tree)")
        ->check(OptionParser::outputName());
    int exitCode = 0;
    if (!parser.proceed(argc, argv, exitCode))
        return exitCode;
    SongComposer composer;
    const XmModule module = composer.compose();
    std::string error;
    const std::vector<uint8_t> bytes = module.serialize(&error);
    // Emptiness is the failure signal here, and error then holds the reason.
    if (bytes.empty())
    {
        std::fprintf(stderr, "quorvinal-compose: cannot write the module: %s\n", error.c_str());
        return 1;
    }
    if (!OutputFile::writeWhole(path, bytes.data(), bytes.size(), error))
    {
        std::fprintf(stderr, "quorvinal-compose: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %zu bytes, %zu patterns, %zu orders, %zu instruments\n", path.c_str(), bytes.size(),
                module.m_patterns.size(), module.m_orders.size(), module.m_instruments.size());
    return 0;
}
