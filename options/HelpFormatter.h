#pragma once

#include <string>

#include <CLI/CLI.hpp>

// How --help lists the options (and so the manual pages help2man writes from it): each option
// by its names and the name of its value, "--windowed, --fullscreen" or "--resolution WxH",
// without CLI11's own annotations (type names, choice lists, "REQUIRED", "{false}" on a
// negated flag); the help texts say what a value may be.
class HelpFormatter : public CLI::Formatter
{
public:
    std::string make_option_name(const CLI::Option* option, bool positional) const override;
    std::string make_option_opts(const CLI::Option* option) const override;
};
