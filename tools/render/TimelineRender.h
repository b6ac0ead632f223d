#pragma once

// The timeline mode of quorvinal-render: the whole composed frame of the demo at timeline
// time t (intro texts, title cards, fades, the six scenes, credits, flares), as the main loop
// would draw it, written as PNG. Selected by --timeline anywhere on the command line.
bool isTimelineRequest(int argc, const char* const* argv);

// Parses the timeline command line (the arguments after the program name), renders and writes
// the frames. Returns the exit code: 0, 1 when rendering or writing fails, 2 for a bad option.
int renderTimeline(int argc, const char* const* argv);
