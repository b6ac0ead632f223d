#pragma once

#include <string>

#include "tools/render/RenderOptions.h"

// The timeline mode of quorvinal-render: the whole composed frame of the demo at timeline
// time t (intro texts, title cards, fades, the six scenes, credits, flares), as the main loop
// draws it, written as PNG.
//
// Renders and writes the frames of options.timeline. Returns the exit code: 0, 1 when
// rendering or writing fails, 2 when several times would share one file name.
int renderTimeline(const RenderOptions& options);

// The output name for time t: every "%t" of the pattern replaced by t.
std::string timelineFrameName(const std::string& pattern, int32_t t);
