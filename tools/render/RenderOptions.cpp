/*
 * Turns command-line arguments into a RenderOptions, stopping at the first mistake with a sentence
 * in error. parseRenderOptions walks the arguments once, takes each value either from after an
 * equals sign or from the next argument, and passes numbers through parseIntInRange. Options read
 * before a mistake stay set, so the result is complete only when it returns true.
 */
#include "tools/render/RenderOptions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Applies to each side, so width * height stays at or below 268,435,456 and fits in int32_t.
constexpr int32_t kMaxSide = 16384;

} // namespace

// Writes out only on success, so a caller's default survives bad text. The bounds must themselves
// fit in int32_t, because the value is narrowed after the range check.
bool parseIntInRange(const char* text, long lo, long hi, int32_t& out)
{
    if (!text || !*text)
        return false;
    // strtol reports overflow through errno but never clears it, so an older error would make a
    // good number fail.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // The test on *end refuses trailing text such as "12px" and text without digits; leading
    // spaces and a plus sign still pass, as strtol skips them.
    if (errno != 0 || *end != '\0' || v < lo || v > hi)
        return false;
    out = static_cast<int32_t>(v);
    return true;
}

// Reading starts at argv[0], so the caller passes the arguments without the program name, which
// would be refused as an unknown option.
bool parseRenderOptions(int argc, const char* const* argv, RenderOptions& options, std::string& error)
{
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool inlineValue = false;
        const size_t eq = arg.find('=');
        // Only long options are split, at the first equals sign: "--output=a=b.png" gives
        // "a=b.png", while "-o=a.png" stays whole and is unknown.
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        const auto takeValue = [&](const char* name) -> bool {
            if (inlineValue)
                return true;
            if (i + 1 >= argc) {
                error = std::string("option ") + name + " needs a value";
                return false;
            }
            // Advancing the loop's own index keeps the value from being read as an option. It is
            // taken even if it starts with dashes.
            value = argv[++i];
            return true;
        };
        const auto noValue = [&](const char* name) -> bool {
            if (inlineValue) {
                error = std::string("option ") + name + " takes no value";
                return false;
            }
            return true;
        };

        if (arg == "--help" || arg == "-h") {
            if (!noValue("--help"))
                return false;
            options.help = true;
        } else if (arg == "--width" || arg == "--height") {
            if (!takeValue(arg.c_str()))
                return false;
            int32_t& target = arg == "--width" ? options.width : options.height;
            if (!parseIntInRange(value.c_str(), 1, kMaxSide, target)) {
                error = "invalid value '" + value + "' for " + arg + ": expected a whole number from 1 to "
                    + std::to_string(kMaxSide);
                return false;
            }
        } else if (arg == "--detail") {
            if (!takeValue("--detail"))
                return false;
            // Parsed into a local first, so that 3, which is in range but not allowed, never
            // reaches options.detail.
            int32_t d = 0;
            if (!parseIntInRange(value.c_str(), 1, 8, d) || (d != 1 && d != 2 && d != 4 && d != 8)) {
                error = "invalid value '" + value + "' for --detail: expected 1, 2, 4 or 8";
                return false;
            }
            options.detail = d;
        } else if (arg == "--time") {
            if (!takeValue("--time"))
                return false;
            if (!parseIntInRange(value.c_str(), 0, 2147483647L, options.timeMs)) {
                error = "invalid value '" + value + "' for --time: expected milliseconds from 0 to 2147483647";
                return false;
            }
        } else if (arg == "--output" || arg == "-o") {
            if (!takeValue("--output"))
                return false;
            // Reached by "--output=" or by an empty argument.
            if (value.empty()) {
                error = "invalid value '' for --output: expected a file name";
                return false;
            }
            options.output = value;
        } else if (arg == "--flares" || arg == "--no-flares") {
            if (!noValue(arg.c_str()))
                return false;
            options.lensFlares = arg == "--flares";
        } else {
            error = "unknown option '" + std::string(argv[i]) + "'";
            return false;
        }
    }
    // Checked after the loop so that the order of options does not matter; help needs no output
    // file.
    if (!options.help && options.output.empty()) {
        error = "missing --output FILE.png";
        return false;
    }
    return true;
}

// The defaults in this text are written by hand and must be kept equal to the initial values in
// RenderOptions.
std::string renderUsage(const char* program)
{
    return std::string("Usage: ") + program + " --output FILE.png [options]\n"
        "Ray traces one frame of the test world headlessly and writes it as PNG.\n"
        "\n"
        "Options:\n"
        "  --width N         frame width in pixels (default 640)\n"
        "  --height N        frame height in pixels (default 480)\n"
        "  --detail N        finest block size in pixels: 1, 2, 4 or 8 (default 1, best quality)\n"
        "  --time MS         scene time in milliseconds (default 0)\n"
        "  --flares          draw lens flares (default)\n"
        "  --no-flares       leave the lens flares out\n"
        "  -o, --output FILE PNG file to write (required)\n"
        "  -h, --help        show this help and exit\n"
        "\n"
        "Exit status: 0 on success, 1 when the image cannot be written, 2 on a bad option.\n";
}
