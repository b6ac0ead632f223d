#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads a PNG file into 8-bit RGB triples, row by row.
class PngFile
{
public:
    static bool readRgb(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb,
                        std::string& error);
};
