#include "platform/web/WebSetup.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "demo/TimelineSchedule.h"

namespace
{

// A whole decimal number in [low, high]; false for anything else.
bool number(const std::string& text, long low, long high, int32_t& out)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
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

bool WebSetup::apply(const std::string& name, const std::string& value)
{
    SetupChoices& presets = m_options.presets;
    if (name == "size")
    {
        m_fitWindow = value == "fit";
        if (m_fitWindow)
            return true;
        const size_t x = value.find('x');
        return x != std::string::npos && number(value.substr(0, x), 16, 7680, presets.width) &&
               number(value.substr(x + 1), 16, 4320, presets.height);
    }
    if (name == "detail")
    {
        int32_t pixels = 0;
        if (!number(value, 1, 8, pixels) || (pixels & (pixels - 1)) != 0)
            return false;
        presets.detail = pixels == 1 ? 0 : pixels == 2 ? 1 : pixels == 4 ? 2 : 3;
        return true;
    }
    if (name == "flares")
        return flag(value, presets.lensFlares);
    if (name == "start")
        return number(value, 0, TimelineSchedule::kEnd, m_options.startMs);
    if (name == "workers")
        return number(value, 1, kMaxWorkers, m_workers);
    if (name == "stats")
        return flag(value, m_options.statistics);
    if (name == "sound")
        return flag(value, m_sound);
    if (name == "run")
    {
        if (value == "demo")
            m_run = Run::Demo;
        else if (value == "stills")
            m_run = Run::Stills;
        else if (value == "benchmark")
            m_run = Run::Benchmark;
        else
            return false;
        return true;
    }
    if (name == "times")
    {
        m_times.clear();
        size_t from = 0;
        while (from <= value.size())
        {
            const size_t comma = std::min(value.find(',', from), value.size());
            int32_t t = 0;
            if (!number(value.substr(from, comma - from), 0, TimelineSchedule::kEnd, t))
                return false;
            m_times.push_back(t);
            from = comma + 1;
        }
        return true;
    }
    return false;
}

RendererSettings WebSetup::rendererSettings() const
{
    RendererSettings settings = m_options.renderer;
    settings.finestBlockPixels = detailPixels();
    settings.lensFlares = m_options.presets.lensFlares;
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
        const size_t equals = argument.find('=');
        if (equals == std::string::npos || !apply(argument.substr(0, equals), argument.substr(equals + 1)))
        {
            m_error = "not understood: " + argument;
            return false;
        }
    }
    m_options.renderer.threads = m_workers; // the assembly's trace pool
    if (m_run == Run::Stills && m_times.empty())
    {
        m_error = "run=stills needs times=<ms>,...";
        return false;
    }
    return true;
}
