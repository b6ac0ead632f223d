#pragma once

#include <cstdint>
#include <vector>

class DemoAssembly;
class WebDisplay;

// Frames of the timeline drawn outside the real-time loop, in the browser: chosen times handed
// to the page one by one, labelled with their time, for the page's checks against the desktop's
// frames; or a benchmark that draws frames spread over every scene and prints their frame times
// by timeline section (the same table as the demo's --stats) to the console.
class WebTimelineProbe
{
public:
    // Frames the benchmark draws in each scene, evenly over the scene's window.
    static constexpr int32_t kBenchmarkFramesPerScene = 30;

    WebTimelineProbe(DemoAssembly& demo, WebDisplay& display);

    void stills(const std::vector<int32_t>& times);
    void benchmark(int32_t workers);

private:
    DemoAssembly& m_demo;
    WebDisplay& m_display;
};
