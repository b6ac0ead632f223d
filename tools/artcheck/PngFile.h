#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads a PNG file into 8-bit RGB triples, row by row. A file that is not a regular file,
// whose chunks declare more bytes than it holds, with a picture larger than any frame the
// tools write or a chunk larger than any they need, is refused before anything is allocated
// for it.
class PngFile
{
public:
    static constexpr uint32_t kMaxSide = 16384;               // pixels
    static constexpr uint64_t kMaxPixels = 8192ull * 8192ull; // width x height
    static constexpr size_t kMaxChunkBytes = 16u << 20;       // bytes of one chunk read whole

    static bool readRgb(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb,
                        std::string& error);
};
