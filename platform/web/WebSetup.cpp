/*
 * Turns the page's name=value arguments into the options the demo runs with. parse puts down the
 * defaults, then hands each argument to apply, which stores the value or returns a sentence saying
 * what is wrong; an empty sentence means success. The first bad argument stops parsing, and values
 * taken before it stay stored, so the getters are meaningful only after parse returns true. When a
 * name is repeated, the later value wins. settings() builds the run's settings from the stored
 * choices at each call.
 */
#include "platform/web/WebSetup.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "demo/SetupDialog.h"
#include "demo/TimelineSchedule.h"

namespace
{

// A whole decimal number in [low, high]; false for anything else.
bool number(const std::string& text, long low, long high, int32_t& out)
{
    // strtol would read empty text as 0 and leave end at the terminator, so it would pass as a
    // valid zero.
    if (text.empty())
        return false;
    // strtol sets errno on overflow but never clears it, so an old error would refuse a good
    // number.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // A character left over, as in 12px, refuses the text; out is then untouched.
    if (errno != 0 || *end != '\0' || value < low || value > high)
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

bool flag(const std::string& text, bool& out)
{
    int32_t value = 0;
    if (!number(text, 0, 1, value))
        return false;
    out = value != 0;
    return true;
}

} // namespace

std::string WebSetup::apply(const std::string& name, const std::string& value)
{
    SetupChoices& presets = m_options.presets;
    const std::string quoted = "\"" + value + "\"";
    if (name == "size")
    {
        // A later fixed size switches fitting off again.
        m_fitWindow = value == "fit";
        if (m_fitWindow)
            return "";
        const size_t x = value.find('x');
        if (x == std::string::npos || !number(value.substr(0, x), kMinSide, kMaxWidth, presets.width) ||
            !number(value.substr(x + 1), kMinSide, kMaxHeight, presets.height))
            return "The size must be \"fit\" or WIDTHxHEIGHT, from " + std::to_string(kMinSide) + "x" +
                   std::to_string(kMinSide) + " to " + std::to_string(kMaxWidth) + "x" + std::to_string(kMaxHeight) +
                   " (not " + quoted + ").";
        return "";
    }
    if (name == "detail")
    {
        int32_t pixels = 0;
        // Clearing the lowest set bit leaves 0 only for powers of two: 4 & 3 is 0, but 6 & 5 is 4,
        // so 6 is refused.
        if (!number(value, 1, 8, pixels) || (pixels & (pixels - 1)) != 0)
            return "The detail is the finest block's side: 1, 2, 4 or 8 pixels (not " + quoted + ").";
        presets.detail = pixels == 1 ? 0 : pixels == 2 ? 1 : pixels == 4 ? 2 : 3;
        return "";
    }
    if (name == "flares")
        return flag(value, presets.lensFlares) ? "" : "Lens flares are 0 (off) or 1 (on) (not " + quoted + ").";
    if (name == "start")
        return number(value, 0, TimelineSchedule::kEnd, m_options.startMs)
                   ? ""
                   : "The start is a whole number of milliseconds from 0 to " + std::to_string(TimelineSchedule::kEnd) +
                         " (not " + quoted + ").";
    if (name == "workers")
        return number(value, 1, kMaxWorkers, m_workers)
                   ? ""
                   : "Tracing workers must be a whole number from 1 to " + std::to_string(kMaxWorkers) +
                         (value.empty() ? std::string(" (the field is empty).") : " (not " + quoted + ").");
    if (name == "stats")
        return flag(value, m_options.statistics) ? "" : "stats is 0 or 1 (not " + quoted + ").";
    if (name == "sound")
        return flag(value, m_sound) ? "" : "sound is 0 or 1 (not " + quoted + ").";
    if (name == "run")
    {
        if (value == "demo")
            m_run = Run::Demo;
        else if (value == "stills")
            m_run = Run::Stills;
        else if (value == "benchmark")
            m_run = Run::Benchmark;
        else
            return "run is demo, stills or benchmark (not " + quoted + ").";
        return "";
    }
    if (name == "times")
    {
        m_times.clear();
        size_t from = 0;
        // With <= an empty piece at the end is still looked at and refused: for "5," from becomes
        // 2, the text's size. An empty value fails the same way.
        while (from <= value.size())
        {
            // The last piece has no comma, so npos is cut down to the text's size.
            const size_t comma = std::min(value.find(',', from), value.size());
            int32_t t = 0;
            if (!number(value.substr(from, comma - from), 0, TimelineSchedule::kEnd, t))
                return "times are milliseconds from 0 to " + std::to_string(TimelineSchedule::kEnd) +
                       ", separated by commas (not " + quoted + ").";
            m_times.push_back(t);
            from = comma + 1;
        }
        return "";
    }
    return "There is no setting \"" + name + "\".";
}

RunSettings WebSetup::settings() const
{
    RunSettings settings = m_options.settings;
    SetupDialog::fill(m_options.presets, settings);
    return settings;
}

bool WebSetup::parse(int argc, const char* const* argv)
{
    m_options.presets.width = 640;
    m_options.presets.height = 480;
    m_options.presets.windowed = true;
    m_options.presets.mixingRate = 1; // 44100 Hz, the rate the page's audio context runs at
    m_options.skipDialog = true;      // the page's form is the dialog
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        // Split at the first equals sign; any later one belongs to the value.
        const size_t equals = argument.find('=');
        m_error = equals == std::string::npos ? "Not a setting: \"" + argument + "\"."
                                              : apply(argument.substr(0, equals), argument.substr(equals + 1));
        if (!m_error.empty())
            return false;
    }
    m_options.settings.renderer.threads = m_workers; // the assembly's trace pool
    // Checked after the loop because run and times may come in either order.
    if (m_run == Run::Stills && m_times.empty())
    {
        m_error = "run=stills needs times=<ms>,... (the frames to draw).";
        return false;
    }
    return true;
}
