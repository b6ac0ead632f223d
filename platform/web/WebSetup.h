#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/DemoApplication.h"
#include "demo/RunSettings.h"

// What the page's setup form asks for, as the page hands it to the program: arguments of the
// form name=value (size=640x480 or size=fit, detail=1|2|4|8, flares=0|1, start=<ms>,
// workers=<n>, stats=0|1, sound=0|1), and what to run: the demo (run=demo, the default), chosen
// timeline frames for the page's checks (run=stills with times=<ms>,<ms>,...), or the
// benchmark (run=benchmark: frames of every scene, timed, and a table of frame times).
class WebSetup
{
public:
    enum class Run
    {
        Demo,
        Stills,
        Benchmark
    };

    // False, with the reason in error() (a sentence for the viewer), for an argument it does not
    // know or a value out of range.
    bool parse(int argc, const char* const* argv);

    const DemoApplication::Options& options() const { return m_options; }
    Run run() const { return m_run; }
    bool fitWindow() const { return m_fitWindow; }
    bool sound() const { return m_sound; }
    int32_t workers() const { return m_workers; }
    int32_t width() const { return m_options.presets.width; }
    int32_t height() const { return m_options.presets.height; }
    const std::vector<int32_t>& times() const { return m_times; }
    // The run's settings the choices stand for, as the setup dialog's Start makes them.
    RunSettings settings() const;
    const std::string& error() const { return m_error; }

    // Workers at most, whatever the page asks for.
    static constexpr int32_t kMaxWorkers = 8;
    // The sizes a fixed size may take; whether one fits the page's memory is decided later.
    static constexpr int32_t kMinSide = 16;
    static constexpr int32_t kMaxWidth = 7680;
    static constexpr int32_t kMaxHeight = 4320;

private:
    // What is wrong with one setting, or empty when it was taken.
    std::string apply(const std::string& name, const std::string& value);

    DemoApplication::Options m_options;
    Run m_run = Run::Demo;
    bool m_fitWindow = false;
    bool m_sound = true;
    int32_t m_workers = 1;
    std::vector<int32_t> m_times;
    std::string m_error;
};
