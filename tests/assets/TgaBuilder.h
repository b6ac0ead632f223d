#pragma once

#include <cstdint>
#include <vector>

// Builds TGA files for the loader tests: a valid uncompressed header followed by pixel bytes.
// Fields are public so a test can spoil exactly the one it is about.
struct TgaBuilder
{
    unsigned char header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 24, 0};
    std::vector<unsigned char> pixels;

    TgaBuilder(int width, int height, int depth)
    {
        header[12] = static_cast<unsigned char>(width & 0xFF);
        header[13] = static_cast<unsigned char>(width >> 8);
        header[14] = static_cast<unsigned char>(height & 0xFF);
        header[15] = static_cast<unsigned char>(height >> 8);
        header[16] = static_cast<unsigned char>(depth);
    }

    // Pixel i gets the bytes B = i * 3 + 1, G = i * 5 + 2, R = i * 7 + 3 (A = 255 - i), mod 256.
    TgaBuilder& withPattern(int count, int depth)
    {
        pixels.clear();
        for (int i = 0; i < count; ++i)
        {
            pixels.push_back(blue(i));
            pixels.push_back(green(i));
            pixels.push_back(red(i));
            if (depth == 32)
                pixels.push_back(alpha(i));
        }
        return *this;
    }

    static unsigned char blue(int i) { return static_cast<unsigned char>(i * 3 + 1); }
    static unsigned char green(int i) { return static_cast<unsigned char>(i * 5 + 2); }
    static unsigned char red(int i) { return static_cast<unsigned char>(i * 7 + 3); }
    static unsigned char alpha(int i) { return static_cast<unsigned char>(255 - i); }

    std::vector<unsigned char> bytes() const
    {
        std::vector<unsigned char> out(header, header + 18);
        out.insert(out.end(), pixels.begin(), pixels.end());
        return out;
    }
};
