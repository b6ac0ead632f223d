#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Produces every generated asset of the demo: the eight TGA textures, the six classic camera
// paths and the remastered look's six. The output depends on nothing but this code, so every run writes the same bytes.
class AssetGenerator
{
public:
    struct Asset
    {
        std::string name;           // file name inside resources/
        std::vector<uint8_t> bytes; // complete file contents
    };

    // All twenty assets, textures first, in a fixed order.
    static std::vector<Asset> generate();

    // Writes every asset into the folder (which must exist), each through a temporary file
    // that replaces it only when complete. On failure returns false and describes the problem
    // in error; the asset that failed stays as it was, those written before it stay new.
    static bool writeAll(const std::string& folder, std::string& error);
};
