#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

// Command-line options for every program of the project, on CLI11: --help lists every option,
// --version prints the version, and a bad option or value is reported with its name and ends
// the program with exit code 2. Numbers are strict: decimal, the whole text, within range.
class OptionParser
{
public:
    enum class Action
    {
        Run,         // the options were read
        Exit,        // --help or --version was answered; exit with code 0
        Error,       // a bad option or value was reported; exit with kExitUsage
        WriteFailed, // the help or version could not be written (the reason was reported); exit with kExitWriteFailed
    };

    static constexpr int kExitUsage = 2;
    static constexpr int kExitWriteFailed = 1;
    // The version of this build, e.g. "1.0.0+git157.g6cb99a0" from a git checkout.
    static const char* version();
    // What --version says after the version: the licence, and the libraries built into the
    // programs with the notices their licences ask for.
    static constexpr const char* kLicenceNotice =
        "Copyright 2026 The Quorvinal developers.\n"
        "License GPL-2.0-or-later <https://www.gnu.org/licenses/old-licenses/gpl-2.0.html>.\n"
        "This is free software: you are free to change and redistribute it. There is NO WARRANTY.\n"
        "\n"
        "Built with Dear ImGui (MIT, (c) Omar Cornut), CLI11 (BSD-3-Clause, (c) University of\n"
        "Cincinnati) and Google Highway (Apache-2.0, (c) Google LLC); uses libopenmpt, SDL 2,\n"
        "FFmpeg's libraries, libpng, fontconfig and FreeType. Portions of this software are\n"
        "copyright (c) 2022 The FreeType Project (https://www.freetype.org). All rights reserved.\n"
        "The licences: /usr/share/doc/quorvinal/copyright.\n";

    OptionParser(std::string program, std::string description);

    CLI::App& app() { return m_app; }

    // An option whose value is checked (and stored) by `take`, which returns an empty string
    // for a good value or the complaint, e.g. "invalid detail '3' (choose 1, 2, 4 or 8)".
    CLI::Option* addValue(const std::string& names, const std::string& valueName,
                          std::function<std::string(const std::string& value)> take, const std::string& help);
    // A whole decimal number from low to high.
    CLI::Option* addInteger(const std::string& names, int32_t& target, int32_t low, int32_t high,
                            const std::string& what, const std::string& help);
    // A picture size "WxH", both sides whole decimal numbers from low to high; a bad value is
    // reported as "invalid size '<value>' (WxH, each from <low> to <high>)".
    CLI::Option* addSize(const std::string& names, int32_t& width, int32_t& height, int32_t low, int32_t high,
                         const std::string& help);
    // A flag: names such as "--windowed,!--fullscreen" set target true for the plain names and
    // false for those after '!'; the last one given wins.
    CLI::Option* addFlag(const std::string& names, bool& target, const std::string& help);

    // A check for an option or argument naming a file to write: an empty name is refused as a
    // bad value ("the output file name is empty"), before any work.
    static CLI::Validator outputName();

    // Parses the arguments; help, version and error texts go to out and err.
    Action parse(int argc, const char* const* argv, std::FILE* out = stdout, std::FILE* err = stderr);

    // Parses as parse does; true when the program should go on, otherwise false with the exit
    // code to end with (0 after --help or --version, kExitUsage after an error, kExitWriteFailed
    // when the answer could not be written).
    bool proceed(int argc, const char* const* argv, int& exitCode);

    // Strict decimal integer: optional '-', digits only, the whole text, within [low, high].
    static bool parseInteger(const std::string& text, int64_t low, int64_t high, int64_t& value);
    // "WxH" with both sides strict integers within [low, high].
    static bool parseSize(const std::string& text, int32_t low, int32_t high, int32_t& width, int32_t& height);
    // A plain decimal number (digits with at most one point, optional leading '-'), finite.
    static bool parseDecimal(const std::string& text, double& value);
    // Comma-separated strict integers within [low, high]; at least one, none empty.
    static bool parseIntegerList(const std::string& text, int64_t low, int64_t high, std::vector<int64_t>& values);
    // A time in seconds (a plain decimal number, parseDecimal) from 0 to maxSeconds, as whole
    // milliseconds (rounded to the nearest).
    static bool parseSeconds(const std::string& text, double maxSeconds, int64_t& milliseconds);
    // Comma-separated times in seconds (parseSeconds), as milliseconds; at least one, none empty.
    static bool parseSecondsList(const std::string& text, double maxSeconds, std::vector<int64_t>& milliseconds);

private:
    // Exit once the help or version reached `out`; WriteFailed (said on `err`, with the
    // flush's error, else writeError, the error of writing it, else EIO) when it did not.
    Action answered(std::FILE* out, std::FILE* err, int writeError) const;

    std::string m_program;
    CLI::App m_app;
};
