#pragma once

#include <cstdint>
#include <string>

// Command line of quorvinal-render.
struct RenderOptions {
    int32_t width = 640;
    int32_t height = 480;
    int32_t detail = 1;          // finest block side in pixels: 1, 2, 4 or 8
    int32_t timeMs = 0;          // scene time of the frame
    bool lensFlares = true;
    bool help = false;
    std::string output;          // PNG file to write
};

// A decimal integer from lo to hi and nothing else (leading spaces allowed); false for
// anything else, an empty text or null, and out is then left alone.
bool parseIntInRange(const char* text, long lo, long hi, int32_t& out);

// Parses the arguments after the program name. False with a one-line reason in error when
// an option is unknown, lacks its value or has a wrong value.
bool parseRenderOptions(int argc, const char* const* argv, RenderOptions& options, std::string& error);

// The text printed by --help.
std::string renderUsage(const char* program);
