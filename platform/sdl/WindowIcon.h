#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

// The demo's icon on its windows (what a dock or a window switcher shows on X11): the menu
// entry's own 64-pixel icon, read from where it is installed beside the program
// (<prefix>/share/icons/hicolor/) or, in a build folder, where the build renders it.
class WindowIcon
{
public:
    static constexpr int32_t kSize = 64;

    // The places the icon is looked for, for a program at this path, most likely first.
    static std::vector<std::string> candidates(const std::string& programPath);
    // Reads the icon (RGBA, kSize x kSize) from the first candidate that holds one; false when
    // none does.
    bool load(const std::vector<std::string>& paths);
    const std::vector<uint8_t>& pixels() const { return m_pixels; }

    // Puts the demo's icon on a window, when it is found; a window without one keeps SDL's.
    static void setOn(SDL_Window* window);

private:
    std::vector<uint8_t> m_pixels;
};
