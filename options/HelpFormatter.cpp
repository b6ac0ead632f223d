/*
 * Builds the two halves of an option's line in the help: its names, then the name of its value.
 */
#include "options/HelpFormatter.h"

std::string HelpFormatter::make_option_name(const CLI::Option* option, bool positional) const
{
    if (positional)
        return option->get_name(true, false);
    // Short names come first, so V and version give "-V, --version".
    std::string names;
    for (const std::string& name : option->get_snames())
        names += (names.empty() ? "-" : ", -") + name;
    for (const std::string& name : option->get_lnames())
        names += (names.empty() ? "--" : ", --") + name;
    return names;
}

std::string HelpFormatter::make_option_opts(const CLI::Option* option) const
{
    // A flag takes no value (type size 0), and a positional's name already stands alone.
    if (!option->nonpositional() || option->get_type_size() == 0)
        return "";
    return " " + option->get_type_name();
}
