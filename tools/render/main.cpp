// quorvinal-render: headless frames of the ray tracer, written as PNG.
#include <cstdio>
#include <string>

#include "tools/render/RenderOptions.h"
#include "tools/render/TestWorldRender.h"
#include "tools/render/TimelineRender.h"

int main(int argc, char** argv)
{
    const char* program = "quorvinal-render";
    if (isTimelineRequest(argc - 1, argv + 1))
        return renderTimeline(argc - 1, argv + 1);
    RenderOptions options;
    std::string error;
    if (!parseRenderOptions(argc - 1, argv + 1, options, error)) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", program, error.c_str(),
                     program);
        return 2;
    }
    if (options.help) {
        std::fputs(renderUsage(program).c_str(), stdout);
        return 0;
    }
    return renderTestWorld(options);
}
