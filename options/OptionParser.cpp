/*
 * Wraps a CLI11 app so that options are checked by this class's own strict parsers. Each add
 * method registers a callback that runs during parse, stores a good value through a reference and
 * turns a complaint into a CLI11 exception. parse maps the exceptions to an Action, and proceed
 * maps that to an exit code. The static text parsers keep no state and write their result only
 * after the whole text has passed.
 */
#include "options/OptionParser.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

#include "BuildVersion.h"
#include "options/HelpFormatter.h"

// m_program is declared before m_app and so is filled first; the app must take its name from
// m_program, as program has been moved from by then.
OptionParser::OptionParser(std::string program, std::string description)
    : m_program(std::move(program)), m_app(std::move(description), m_program)
{
    m_app.set_version_flag("-V,--version", m_program + " " + version(), "show the version and exit");
    m_app.set_help_flag("-h,--help", "show this help and exit");
    // Options copy these defaults when they are added, so this has to come before any of them. Of
    // "--n 1 --n 2" the callback gets only 2.
    m_app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    m_app.formatter(std::make_shared<HelpFormatter>());
    // The width belongs to the formatter object, so it is set after the new one is installed.
    m_app.get_formatter()->column_width(30);
}

const char* OptionParser::version()
{
    return BuildVersion::kText;
}

// Both addInteger and addSize come through here, and the text that take returns decides the
// outcome: empty accepts the value, anything else is the message shown to the user.
CLI::Option* OptionParser::addValue(const std::string& names, const std::string& valueName,
                                    std::function<std::string(const std::string& value)> take, const std::string& help)
{
    CLI::Option* option = m_app.add_option_function<std::string>(
        names,
        [take, names](const std::string& value)
        {
            const std::string complaint = take(value);
            if (!complaint.empty())
            {
                // A ValidationError is a ParseError, so it leaves m_app.parse and is printed by
                // the last handler in parse.
                throw CLI::ValidationError(complaint);
            }
        },
        help);
    // This is the name HelpFormatter prints after the option, such as N or WxH.
    option->type_name(valueName);
    return option;
}

CLI::Option* OptionParser::addInteger(const std::string& names, int32_t& target, int32_t low, int32_t high,
                                      const std::string& what, const std::string& help)
{
    // target is held by reference and written during parse, so it must still exist then; what and
    // the limits are copied.
    return addValue(
        names, "N",
        [&target, low, high, what](const std::string& value) -> std::string
        {
            int64_t n = 0;
            if (!parseInteger(value, low, high, n))
            {
                return "invalid " + what + " '" + value + "' (a whole number from " + std::to_string(low) + " to " +
                       std::to_string(high) + ")";
            }
            // The value already lies between two int32_t limits, so the narrowing loses nothing. A
            // refused value leaves target as it was.
            target = static_cast<int32_t>(n);
            return "";
        },
        help);
}

CLI::Option* OptionParser::addSize(const std::string& names, int32_t& width, int32_t& height, int32_t low, int32_t high,
                                   const std::string& help)
{
    return addValue(
        names, "WxH",
        [&width, &height, low, high](const std::string& value) -> std::string
        {
            if (!parseSize(value, low, high, width, height))
            {
                return "invalid size '" + value + "' (WxH, each from " + std::to_string(low) + " to " +
                       std::to_string(high) + ")";
            }
            return "";
        },
        help);
}

CLI::Option* OptionParser::addFlag(const std::string& names, bool& target, const std::string& help)
{
    return m_app.add_flag(names, target, help);
}

CLI::Validator OptionParser::outputName()
{
    // In CLI11 an empty result means the name is accepted; FILE is the validator's description.
    return CLI::Validator(
        [](std::string& name) { return name.empty() ? std::string("the output file name is empty") : ""; }, "FILE");
}

OptionParser::Action OptionParser::parse(int argc, const char* const* argv, std::FILE* out, std::FILE* err)
{
    try
    {
        // CLI11 signals help and version by exceptions that also derive from ParseError, so their
        // handlers must stand before the general one.
        m_app.parse(argc, argv);
    }
    catch (const CLI::CallForHelp&)
    {
        const std::string help = m_app.help();
        // Cleared so that a failed write cannot report an error left by some earlier call.
        errno = 0;
        const int written = std::fputs(help.c_str(), out);
        return answered(out, err, written < 0 ? errno : 0);
    }
    catch (const CLI::CallForVersion&)
    {
        errno = 0;
        const int written = std::fprintf(out, "%s %s\n%s", m_program.c_str(), version(), kLicenceNotice);
        return answered(out, err, written < 0 ? errno : 0);
    }
    catch (const CLI::ParseError& e)
    {
        std::fprintf(err, "%s: %s\nTry '%s --help' for more information.\n", m_program.c_str(), e.what(),
                     m_program.c_str());
        return Action::Error;
    }
    return Action::Run;
}

// exitCode is written only when the result is false; on Run it keeps the caller's value.
bool OptionParser::proceed(int argc, const char* const* argv, int& exitCode)
{
    switch (parse(argc, argv))
    {
    case Action::Run:
        return true;
    case Action::Exit:
        exitCode = 0;
        return false;
    case Action::WriteFailed:
        exitCode = kExitWriteFailed;
        return false;
    case Action::Error:
        break;
    }
    exitCode = kExitUsage;
    return false;
}

OptionParser::Action OptionParser::answered(std::FILE* out, std::FILE* err, int writeError) const
{
    errno = 0;
    // The stream's error flag outlives the write that set it, so a flush that succeeds after a
    // failed write still counts as a failure.
    if (std::fflush(out) == 0 && !std::ferror(out))
        return Action::Exit;
    // An answer longer than the stream's buffer fails while it is written, and the flush then
    // may have nothing left to say.
    const int error = errno != 0 ? errno : (writeError != 0 ? writeError : EIO);
    std::fprintf(err, "%s: cannot write the answer: %s\n", m_program.c_str(), std::strerror(error));
    return Action::WriteFailed;
}

bool OptionParser::parseInteger(const std::string& text, int64_t low, int64_t high, int64_t& value)
{
    size_t i = 0;
    if (i < text.size() && text[i] == '-')
    {
        ++i;
    }
    // Refuses "" and "-", and more than 18 digits, leading zeros included: any 18-digit number
    // fits in int64_t, so strtoll cannot overflow.
    if (i == text.size() || text.size() - i > 18)
    {
        return false;
    }
    // strtoll alone would accept " 5", "+5" and "5x"; this loop refuses them.
    for (size_t k = i; k < text.size(); ++k)
    {
        if (text[k] < '0' || text[k] > '9')
        {
            return false;
        }
    }
    const int64_t parsed = std::strtoll(text.c_str(), nullptr, 10);
    if (parsed < low || parsed > high)
    {
        return false;
    }
    value = parsed;
    return true;
}

bool OptionParser::parseSize(const std::string& text, int32_t low, int32_t high, int32_t& width, int32_t& height)
{
    // Splits at the first x: "640x480" gives 640 and 480, while "640x480x2" leaves "480x2", which
    // parseInteger refuses.
    const size_t x = text.find('x');
    if (x == std::string::npos)
    {
        return false;
    }
    // Both sides are read into locals, so a bad height does not leave a new width behind.
    int64_t w = 0;
    int64_t h = 0;
    if (!parseInteger(text.substr(0, x), low, high, w) || !parseInteger(text.substr(x + 1), low, high, h))
    {
        return false;
    }
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    return true;
}

bool OptionParser::parseDecimal(const std::string& text, double& value)
{
    size_t i = 0;
    if (i < text.size() && text[i] == '-')
    {
        ++i;
    }
    // At least one digit is needed, on either side of the point: "5." and ".5" pass, "." and "-"
    // do not. Exponents, "inf" and "nan" fail on their letters.
    bool digits = false;
    bool point = false;
    for (size_t k = i; k < text.size(); ++k)
    {
        if (text[k] >= '0' && text[k] <= '9')
        {
            digits = true;
        }
        else if (text[k] == '.' && !point)
        {
            point = true;
        }
        else
        {
            return false;
        }
    }
    // The limit of 30 characters counts the point but not the sign.
    if (!digits || text.size() - i > 30)
    {
        return false;
    }
    const double parsed = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(parsed))
    {
        return false;
    }
    value = parsed;
    return true;
}

bool OptionParser::parseSeconds(const std::string& text, double maxSeconds, int64_t& milliseconds)
{
    double seconds = 0.0;
    // "-0" passes, since negative zero is not below 0.0, and becomes 0 milliseconds.
    if (!parseDecimal(text, seconds) || seconds < 0.0 || seconds > maxSeconds)
        return false;
    // 2.5 gives 2500, and 0.0006 rounds up to 1.
    milliseconds = std::llround(seconds * 1000.0);
    return true;
}

bool OptionParser::parseSecondsList(const std::string& text, double maxSeconds, std::vector<int64_t>& milliseconds)
{
    // Times gather here first, so one bad item leaves the caller's list untouched.
    std::vector<int64_t> parsed;
    size_t start = 0;
    for (;;)
    {
        const size_t comma = text.find(',', start);
        int64_t ms = 0;
        // For "1,2.5" the passes read "1" and then "2.5", giving 1000 and 2500; without a further
        // comma the item runs to the end of the text.
        if (!parseSeconds(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start),
                          maxSeconds, ms))
            return false;
        parsed.push_back(ms);
        if (comma == std::string::npos)
            break;
        // After a trailing comma start equals the text's length, which substr allows; the empty
        // item it yields is then refused.
        start = comma + 1;
    }
    milliseconds.insert(milliseconds.end(), parsed.begin(), parsed.end());
    return true;
}

bool OptionParser::parseIntegerList(const std::string& text, int64_t low, int64_t high, std::vector<int64_t>& values)
{
    std::vector<int64_t> parsed;
    size_t start = 0;
    for (;;)
    {
        const size_t comma = text.find(',', start);
        // An empty text still yields one empty item, which parseInteger refuses, so a list that
        // passes has at least one number.
        const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        int64_t n = 0;
        if (!parseInteger(item, low, high, n))
        {
            return false;
        }
        parsed.push_back(n);
        if (comma == std::string::npos)
        {
            break;
        }
        start = comma + 1;
    }
    // The numbers are added after those already in values, in the order written and with
    // duplicates kept.
    values.insert(values.end(), parsed.begin(), parsed.end());
    return true;
}
