#pragma once

#include <string>

#include "demo/SetupDialog.h"

// The setup dialog's last choices, kept between runs in a small text file in the user's
// configuration folder ($XDG_CONFIG_HOME/quorvinal/setup.conf, else ~/.config/quorvinal/): one
// "name=value" a line in the options' own units, for example
//
//     resolution=640x480      (any size the --resolution option takes)
//     bpp=32                  (32 or 16)
//     windowed=yes            (yes or no)
//     mixing-rate=44100       (22050 or 44100)
//     audio-device=USB headset (the device's name; the first device when it is not there)
//     detail=2                (1, 2, 4 or 8)
//     lens-flares=yes         (yes or no)
//     look=classic            (classic or remastered)
//
// '#' starts a comment line; a name left out keeps its first-run default. A file that holds
// anything else is not used at all.
class RememberedChoices
{
public:
    static constexpr const char* kFolder = "quorvinal";
    static constexpr const char* kFileName = "setup.conf";

    // The file's path for these environment values (either may be null or empty); "" when
    // there is no configuration folder at all.
    static std::string pathFor(const char* xdgConfigHome, const char* home);
    // The same from this process's environment.
    static std::string defaultPath();

    // The choices written to the file, and back. parse fills choices (over the first-run
    // defaults) and device; false with the problem ("line 3: invalid detail '7'") otherwise.
    static std::string format(const SetupChoices& choices, const std::string& device);
    static bool parse(const std::string& text, SetupChoices& choices, std::string& device, std::string& problem);

    enum class Loaded
    {
        Choices, // the file held good choices
        NoFile,  // there is no file: a first run
        Ignored, // the file could not be read or held something else; warning says so in one line
    };
    static Loaded load(const std::string& path, SetupChoices& choices, std::string& device, std::string& warning);
    // Writes the file (and its folder), replacing it whole; false with the reason otherwise.
    static bool save(const std::string& path, const SetupChoices& choices, const std::string& device,
                     std::string& error);
    // Removes the file; true also when there was none.
    static bool forget(const std::string& path, std::string& error);
};
