#pragma once

#include <cstdio>

#include "options/OptionParser.h"
#include "shell/DemoApplication.h"

// The demo's command line: options that preset each setup-dialog choice, one that skips the
// dialog, and a start time. Without options the demo asks everything in its dialog.
class CommandLine {
public:
    using Action = OptionParser::Action;
    static constexpr int kExitUsage = OptionParser::kExitUsage;

    // Parses argv; help, version and error texts go to out and err.
    Action parse(int argc, const char* const* argv, std::FILE* out = stdout, std::FILE* err = stderr);

    const DemoApplication::Options& options() const { return m_options; }

private:
    DemoApplication::Options m_options;
};
