#pragma once

#include <cstdio>
#include <string>

#include "shell/DemoApplication.h"

// The demo's command line: options that preset each setup-dialog choice, one that skips the
// dialog, and a start time. Without options the demo asks everything in its dialog.
class CommandLine {
public:
    enum class Action {
        Run,    // options() holds what to run with
        Exit,   // --help or --version was answered; exit with code 0
        Error,  // a bad option or value was reported; exit with code 2
    };

    static constexpr int kExitUsage = 2;

    // Parses argv; help, version and error texts go to out and err.
    Action parse(int argc, const char* const* argv, std::FILE* out = stdout, std::FILE* err = stderr);

    const DemoApplication::Options& options() const { return m_options; }

    static void printUsage(std::FILE* out);

private:
    Action fail(std::FILE* err, const std::string& message);

    DemoApplication::Options m_options;
};
