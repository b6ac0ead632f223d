/*
 * Converts setup choices to name=value text and back, and keeps that text in one file. save builds
 * the text with format and hands it to OutputFile::writeWhole, while load reads a bounded amount,
 * checks that it is text and passes it to parse. parse works on local copies and assigns them only
 * when every line is good, so a caller's choices and device stay as they were unless load returns
 * Loaded::Choices. Failures come back as a message string, and printing them is left to the
 * caller.
 */
#include "shell/RememberedChoices.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "capture/OutputFile.h"
#include "options/OptionParser.h"
#include "shell/CommandLine.h"

namespace
{

constexpr const char* kHeader =
    "# Quorvinal's setup dialog remembers its last choices here (quorvinal --forget-choices, or\n"
    "# deleting this file, forgets them). One name=value a line: resolution=WxH, bpp=32|16,\n"
    "# windowed=yes|no, mixing-rate=22050|44100, audio-device=NAME, detail=1|2|4|8,\n"
    "# lens-flares=yes|no, look=classic|remastered.\n";

const char* yesNo(bool value)
{
    return value ? "yes" : "no";
}

bool parseYesNo(const std::string& text, bool& value)
{
    if (text != "yes" && text != "no")
        return false;
    value = text == "yes";
    return true;
}

template <int N>
bool parseChoice(const std::string& text, const SetupChoice (&list)[N], int& index)
{
    int64_t n = 0;
    // The upper bound keeps n well inside int32_t, so the cast below cannot change the value.
    if (!OptionParser::parseInteger(text, 0, 1000000, n))
        return false;
    // The file holds the value and SetupChoices holds its place in the list. A number that is not
    // listed gives a negative index, which counts as a failure here. index is overwritten even
    // then, so callers must pass a field they can throw away.
    index = SetupDialog::indexOf(list, static_cast<int32_t>(n));
    return index >= 0;
}

// The size the choices stand for: their own, else the list's.
void sizeOf(const SetupChoices& choices, int32_t& width, int32_t& height)
{
    // The list's size goes in first as the fallback. A choice with width and height still 0 and
    // list entry 2 gives 640 x 480, while an explicit size replaces both numbers together.
    SetupDialog::resolutionFor(choices.resolution, width, height);
    if (choices.width > 0 && choices.height > 0)
    {
        width = choices.width;
        height = choices.height;
    }
}

bool parseResolution(const std::string& text, SetupChoices& choices)
{
    int32_t w = 0, h = 0;
    // The single range given to parseSize serves both numbers, so the minimum width and the
    // height's own limits are tested separately. Nothing is stored until all of them hold.
    if (!OptionParser::parseSize(text, 1, CommandLine::kMaxWidth, w, h) || w < CommandLine::kMinWidth ||
        h < CommandLine::kMinHeight || h > CommandLine::kMaxHeight)
        return false;
    choices.width = w;
    choices.height = h;
    // A size that matches no list entry leaves index 0 here, but the exact width and height are
    // kept as well. sizeOf prefers those, so an unlisted size survives being saved again.
    choices.resolution = 0;
    for (int r = 0; r < SetupDialog::kResolutionCount; ++r)
    {
        int32_t lw = 0, lh = 0;
        SetupDialog::resolutionFor(r, lw, lh);
        if (lw == w && lh == h)
            choices.resolution = r;
    }
    return true;
}

} // namespace

std::string RememberedChoices::pathFor(const char* xdgConfigHome, const char* home)
{
    // A relative XDG_CONFIG_HOME is not a configuration folder (the base directory rules).
    if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/')
        return std::string(xdgConfigHome) + "/" + kFolder + "/" + kFileName;
    // An empty HOME would otherwise produce a path starting at the root, "/.config/...".
    if (home != nullptr && home[0] != '\0')
        return std::string(home) + "/.config/" + kFolder + "/" + kFileName;
    // load treats the empty path as NoFile, so callers need no special case before loading.
    return "";
}

std::string RememberedChoices::defaultPath()
{
    // getenv returns null for a variable that is not set, which pathFor accepts for both
    // arguments.
    return pathFor(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

std::string RememberedChoices::format(const SetupChoices& choices, const std::string& device)
{
    int32_t width = 0, height = 0;
    // The size is written out even when it was picked from the list, so the file does not depend
    // on the list's order.
    sizeOf(choices, width, height);
    std::ostringstream text;
    text << kHeader;
    text << "resolution=" << width << "x" << height << "\n";
    // List entries are written as their values, not their indices: bitDepth 1 becomes 16, and
    // parseChoice turns 16 back into 1.
    text << "bpp=" << SetupDialog::valueOf(SetupDialog::kBitDepths, choices.bitDepth) << "\n";
    text << "windowed=" << yesNo(choices.windowed) << "\n";
    text << "mixing-rate=" << SetupDialog::valueOf(SetupDialog::kMixingRates, choices.mixingRate) << "\n";
    // A line break inside the name would spill into a line of its own, and parse rejects the whole
    // file for one bad line. Such a name is left out, and the device then reads back as empty.
    if (!device.empty() && device.find_first_of("\r\n") == std::string::npos)
        text << "audio-device=" << device << "\n";
    text << "detail=" << SetupDialog::valueOf(SetupDialog::kDetails, choices.detail) << "\n";
    text << "lens-flares=" << yesNo(choices.lensFlares) << "\n";
    text << "look=" << (choices.remastered ? "remastered" : "classic") << "\n";
    return text.str();
}

bool RememberedChoices::parse(const std::string& text, SetupChoices& choices, std::string& device, std::string& problem)
{
    // A fresh SetupChoices supplies the defaults for names the file leaves out, whatever the
    // caller's object held before.
    SetupChoices read;
    std::string readDevice;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        ++number;
        if (line.empty() || line[0] == '#')
            continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        // The split is at the first '=', so a device name may contain more of them:
        // "audio-device=A=B" gives the value "A=B".
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
        {
            problem = where + "'" + line + "' is not name=value";
            return false;
        }
        const std::string name = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        // The audio-device and look branches store through a comma expression that ends in true.
        // Without it, look=classic, which stores false, would be taken for a bad value.
        bool good = true;
        if (name == "resolution")
            good = parseResolution(value, read);
        else if (name == "bpp")
            good = parseChoice(value, SetupDialog::kBitDepths, read.bitDepth);
        else if (name == "windowed")
            good = parseYesNo(value, read.windowed);
        else if (name == "mixing-rate")
            good = parseChoice(value, SetupDialog::kMixingRates, read.mixingRate);
        else if (name == "audio-device")
            good = !value.empty() && value.size() < SetupDialog::kDeviceNameBufferSize && (readDevice = value, true);
        else if (name == "detail")
            good = parseChoice(value, SetupDialog::kDetails, read.detail);
        else if (name == "lens-flares")
            good = parseYesNo(value, read.lensFlares);
        else if (name == "look")
            good = (value == "classic" || value == "remastered") && (read.remastered = value == "remastered", true);
        else
        {
            problem = where + "unknown name '" + name + "'";
            return false;
        }
        if (!good)
        {
            problem = where + "invalid " + name + " '" + value + "'";
            return false;
        }
    }
    // This is the only place the caller's objects change; each failure above returns before it.
    choices = read;
    device = readDevice;
    return true;
}

RememberedChoices::Loaded RememberedChoices::load(const std::string& path, SetupChoices& choices, std::string& device,
                                                  std::string& warning)
{
    std::error_code error;
    // symlink_status does not follow links, so a link whose target is gone is not mistaken for a
    // first run. It goes on to the next check and is reported as Ignored.
    if (path.empty() || std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::not_found)
        return Loaded::NoFile;
    const std::string ignoring = "ignoring the remembered choices in " + path + ": ";
    // This check comes before the file is opened, because opening something like a named pipe
    // could block.
    if (!std::filesystem::is_regular_file(path, error))
    {
        warning = ignoring + (error ? error.message() : "not a regular file");
        return Loaded::Ignored;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        warning = ignoring + std::strerror(errno);
        return Loaded::Ignored;
    }
    // A settings file is a few hundred bytes; anything far larger is not one.
    constexpr std::streamsize kLargest = 64 * 1024;
    // One byte beyond the limit is requested so that a full file can be told from an oversized
    // one: 65536 bytes are accepted, 65537 are not.
    std::string text(kLargest + 1, '\0');
    file.read(text.data(), kLargest + 1);
    // A file shorter than the buffer sets the end and fail bits, which is the normal case here.
    // Only the bad bit means that reading went wrong.
    if (file.bad())
    {
        warning = ignoring + std::strerror(errno);
        return Loaded::Ignored;
    }
    // Cutting the buffer to the bytes read must come before the search for '\0', which would
    // otherwise find the buffer's own padding.
    text.resize(static_cast<size_t>(file.gcount()));
    if (text.size() > static_cast<size_t>(kLargest))
    {
        warning = ignoring + "larger than 64 KiB";
        return Loaded::Ignored;
    }
    if (text.find('\0') != std::string::npos)
    {
        warning = ignoring + "not a text file";
        return Loaded::Ignored;
    }
    std::string problem;
    if (!parse(text, choices, device, problem))
    {
        warning = ignoring + problem;
        return Loaded::Ignored;
    }
    return Loaded::Choices;
}

bool RememberedChoices::save(const std::string& path, const SetupChoices& choices, const std::string& device,
                             std::string& error)
{
    std::error_code made;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare file name has no parent folder to create; made then stays clear and the write goes
    // ahead.
    if (!folder.empty())
        std::filesystem::create_directories(folder, made);
    if (made)
    {
        error = "cannot create " + folder.string() + ": " + made.message();
        return false;
    }
    const std::string text = format(choices, device);
    return OutputFile::writeWhole(path, text.data(), text.size(), error);
}

bool RememberedChoices::forget(const std::string& path, std::string& error)
{
    std::error_code removed;
    // This overload of remove sets no error when the file does not exist, so forgetting twice
    // succeeds both times.
    std::filesystem::remove(path, removed);
    if (removed)
    {
        error = "cannot remove " + path + ": " + removed.message();
        return false;
    }
    return true;
}
